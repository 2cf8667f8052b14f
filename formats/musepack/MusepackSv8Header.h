#ifndef VIMETRA_FORMATS_MUSEPACK_MUSEPACKSV8HEADER_H
#define VIMETRA_FORMATS_MUSEPACK_MUSEPACKSV8HEADER_H

#include <cstddef>
#include <cstdint>

// The stream header packet ("SH") of a Musepack stream of version 8. Every
// packet is a 2-letter key, its whole size (key and size included) as a
// varint (7 bits a byte, high bits first, the top bit set on all bytes but
// the last), then its payload. That of "SH":
//   CRC-32 of the rest of the payload (32-bit big-endian), stream version
//   (8), sample count and silence at the start (varints), then bits from
//   the high one down: sample frequency index 3 (44100, 48000, 37800,
//   32000 Hz), max band less one 5, channels less one 4, mid/side 1,
//   frames per block 3
struct MusepackSv8Header
{
    uint64_t samples = 0;
    uint64_t beginningSilence = 0;
    uint32_t sampleRate = 0;
    uint32_t channels = 0;

    // Reads a varint at bytes; the number of bytes it takes, 0 when it
    // runs past size or beyond 64 bits.
    static size_t Varint(const unsigned char* bytes, size_t size, uint64_t& value);
    // Fills the fields from the payload of "SH"; false when it is cut, its
    // CRC does not match, or the version or the frequency is not one of
    // version 8.
    bool Parse(const unsigned char* payload, size_t size);
    // Per channel, as the decoder plays them.
    uint64_t Samples() const { return samples > beginningSilence ? samples - beginningSilence : 0; }
};

#endif
