#ifndef VIMETRA_FORMATS_MUSEPACK_MUSEPACKSV7HEADER_H
#define VIMETRA_FORMATS_MUSEPACK_MUSEPACKSV7HEADER_H

#include <cstddef>
#include <cstdint>

// The header of a Musepack stream of version 7: "MP+", a version byte (7
// in the low nibble), then 32-bit little-endian words whose fields run from
// the high bit down:
//   4  frame count (of 1152 samples)
//   8  intensity stereo 1, mid/side 1, max band 6, profile 4, link 2,
//      sample frequency index 2 (44100, 48000, 37800, 32000 Hz), peak 16
//  12  title gain 16, title peak 16; 16: album gain 16, album peak 16
//  20  true gapless 1, samples in the last frame 11 (0: a whole frame),
//      fast seeking 1, unused 19
//  24  unused 24, encoder version 8
// Always two channels.
struct MusepackSv7Header
{
    static constexpr size_t kSize = 28;
    static constexpr uint32_t kFrameSamples = 1152;
    // Samples the decoder puts out before the first one of a stream that
    // is not gapless; they count off its length.
    static constexpr uint32_t kDecoderDelay = 481;

    uint32_t frames = 0;
    uint32_t sampleRate = 0;
    bool gapless = false;
    uint32_t lastFrameSamples = 0;

    // Fills the fields; false when the bytes are too few, not "MP+" of
    // version 7, or state a last frame longer than a frame.
    bool Parse(const unsigned char* bytes, size_t size);
    // Per channel, as the decoder plays them.
    uint64_t Samples() const;
};

#endif
