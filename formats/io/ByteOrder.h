#ifndef VIMETRA_FORMATS_IO_BYTEORDER_H
#define VIMETRA_FORMATS_IO_BYTEORDER_H

#include <cmath>
#include <cstdint>

// Reading the numbers that file headers store, and bringing computed values
// into the unsigned 32-bit fields of the record. RIFF (AVI, WAVE), OGM and ASF
// store little-endian numbers; MPEG audio tags, ISO boxes, EBML, FLAC and AIFF
// big-endian ones.
namespace ByteOrder
{
inline uint16_t Le16(const unsigned char* p)
{
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

inline uint32_t Le32(const unsigned char* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

inline uint64_t Le64(const unsigned char* p)
{
    return static_cast<uint64_t>(Le32(p)) | static_cast<uint64_t>(Le32(p + 4)) << 32;
}

inline uint16_t Be16(const unsigned char* p)
{
    return static_cast<uint16_t>(p[0] << 8 | p[1]);
}

inline uint32_t Be24(const unsigned char* p)
{
    return static_cast<uint32_t>(p[0]) << 16 | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]);
}

inline uint32_t Be32(const unsigned char* p)
{
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
           static_cast<uint32_t>(p[2]) << 8 | static_cast<uint32_t>(p[3]);
}

inline uint64_t Be64(const unsigned char* p)
{
    return static_cast<uint64_t>(Be32(p)) << 32 | Be32(p + 4);
}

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
    return Truncate32(seconds + 0.5);
}

// kbit/s (1 kbit = 1000 bits) from bit/s, to the nearest unit.
inline uint32_t Kbps(double bitsPerSecond)
{
    return Truncate32(bitsPerSecond / 1000.0 + 0.5);
}
}

#endif
