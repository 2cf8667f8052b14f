#ifndef VIMETRA_FORMATS_IO_ROUNDING_H
#define VIMETRA_FORMATS_IO_ROUNDING_H

#include <cmath>
#include <cstdint>

// Bringing computed values into the unsigned 32-bit fields of the record:
// every analyser rounds its durations and bitrates here.
namespace Rounding
{
// Bounds of what a real file holds. No audio stream runs above 1 Gbit/s
// nor samples above 50 MHz, and no file plays longer than its bytes last
// at 32 bit/s (4 bytes a second, far below any real codec's rate over a
// whole file, headers included). The PCM and FLAC readers, which know
// their audio bytes, hold them to 100 bit/s.
const uint32_t kMaxAudioKbps = 1000000;
const uint64_t kMaxAudioBytesPerSecond = uint64_t(kMaxAudioKbps) * 1000 / 8;
const uint32_t kMaxSampleRate = 50000000;
const double kMinBytesPerSecond = 4.0;
const double kMinAudioBitsPerSecond = 100.0;

// A non-negative value truncated toward zero into 32 bits. Anything that
// does not fit (a division by zero, an infinite frame rate, a negative or
// absurd header value) gives 0 rather than undefined behaviour.
inline uint32_t Truncate32(double value)
{
    if (!std::isfinite(value) || value < 0.0 || value >= 4294967296.0)
        return 0;
    return static_cast<uint32_t>(value);
}

// Unlike Truncate32, negative values and values past 2^32 keep their low 32
// bits, as a conversion through a signed 64-bit integer gives them: the Ogg
// analyser stores its durations and rates that way. Only a value that is not
// finite or lies outside the signed 64-bit range gives 0.
inline uint32_t Low32(long double value)
{
    if (!std::isfinite(value) || value < -9223372036854775808.0L || value >= 9223372036854775808.0L)
        return 0;
    return static_cast<uint32_t>(static_cast<int64_t>(value));
}

// To the nearest whole number, halves up: + 0.5 and truncated as Truncate32
// does. The sum is taken in the precision of the value: a value just below
// a half rounds down in long double where the double sum would round up.
inline uint32_t Nearest(double value)
{
    return Truncate32(value + 0.5);
}

inline uint32_t Nearest(long double value)
{
    return Truncate32(static_cast<double>(value + 0.5L));
}

// The same with the low 32 bits kept as Low32 keeps them (the Ogg analyser).
inline uint32_t Low32Nearest(double value)
{
    return Low32(value + 0.5);
}

inline uint32_t Low32Nearest(long double value)
{
    return Low32(value + 0.5L);
}

// numerator / denominator to the nearest whole number, halves up, exact in
// integers (the remainder is below the denominator, so comparing it with
// the rest of the denominator cannot overflow). 0 when the denominator is 0
// or the result does not fit 32 bits.
inline uint32_t RoundedRatio(uint64_t numerator, uint64_t denominator)
{
    if (denominator == 0)
        return 0;
    uint64_t quotient = numerator / denominator;
    const uint64_t remainder = numerator % denominator;
    if (remainder >= denominator - remainder)
        ++quotient;
    return quotient > 0xFFFFFFFFu ? 0 : static_cast<uint32_t>(quotient);
}

// Seconds to the nearest whole second, halves up, as every analyser rounds
// its durations.
inline uint32_t RoundSeconds(double seconds)
{
    return Nearest(seconds);
}

// A whole second count for a video: 0 would read as "no video", so a
// video that plays (as its container tells) for less than half a second
// shows 1 s.
inline uint32_t VideoSeconds(double seconds, bool plays)
{
    const uint32_t whole = RoundSeconds(seconds);
    return whole == 0 && plays ? 1 : whole;
}

// A picture side in pixels: no format stores one over 65535, so a larger
// value is a damaged field and gives 0 (not known).
// Signed sides (negative for top-down bitmaps) count by their magnitude.
inline uint32_t PictureSide(int64_t pixels)
{
    const uint64_t magnitude = pixels < 0 ? 0 - static_cast<uint64_t>(pixels) : static_cast<uint64_t>(pixels);
    return magnitude > 0xFFFF ? 0 : static_cast<uint32_t>(magnitude);
}

// An unsigned count into 16 or 32 bits: one that does not fit gives 0.
inline uint16_t Fit16(uint64_t value)
{
    return value > 0xFFFF ? 0 : static_cast<uint16_t>(value);
}
inline uint32_t Fit32(uint64_t value)
{
    return value > 0xFFFFFFFFu ? 0 : static_cast<uint32_t>(value);
}

// kbit/s (1 kbit = 1000 bits) from bit/s, to the nearest unit.
inline uint32_t Kbps(double bitsPerSecond)
{
    return Nearest(bitsPerSecond / 1000.0);
}

// kbit/s from a byte count over seconds: bytes × 8 / seconds / 1000.
inline uint32_t AverageKbps(double bytes, double seconds)
{
    return Kbps(bytes * 8.0 / seconds);
}

// The Ogg analyser's average: bytes × 8 / (seconds × 1000) in extended
// precision, to the nearest unit, low 32 bits kept.
inline uint32_t Low32AverageKbps(long double bytes, long double seconds)
{
    return Low32Nearest(bytes * 8.0L / (seconds * 1000.0L));
}

// kbit/s from a whole number of bit/s, exact in integers (a remainder of
// 500 bits rounds up).
inline uint32_t KbpsFromBits(uint64_t bitsPerSecond)
{
    return RoundedRatio(bitsPerSecond, 1000);
}

// kbit/s from bytes per second (nAvgBytesPerSec of a WAVEFORMATEX); bytes ×
// 8 is a multiple of 8, so a remainder of exactly 500 cannot occur.
inline uint32_t KbpsFromBytes(uint32_t bytesPerSecond)
{
    return KbpsFromBits(static_cast<uint64_t>(bytesPerSecond) * 8);
}

// The same for an audio stream: no audio reaches 1 Gbit/s, so a rate above
// it is a damaged field and gives 0 (not known).
inline uint32_t AudioKbpsFromBytes(uint32_t bytesPerSecond)
{
    const uint32_t kbps = KbpsFromBytes(bytesPerSecond);
    return kbps > kMaxAudioKbps ? 0 : kbps;
}

// The video's share of a file's bitrate: the whole file's kbit/s less its
// audio streams'; 0 when the audio claims more than the whole.
inline uint32_t VideoKbps(uint32_t fileKbps, uint64_t audioKbps)
{
    return audioKbps > fileKbps ? 0 : static_cast<uint32_t>(fileKbps - audioKbps);
}
}

#endif
