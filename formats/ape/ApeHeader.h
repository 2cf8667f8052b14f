#ifndef VIMETRA_FORMATS_APE_APEHEADER_H
#define VIMETRA_FORMATS_APE_APEHEADER_H

#include <cstddef>
#include <cstdint>

// The headers of a Monkey's Audio file, little-endian. Both start with
// "MAC " ("MACF" for floating-point samples) and a 16-bit version.
// From version 3980 on, a descriptor:
//   6  padding 16, descriptor bytes 32, header bytes 32, seek table bytes
//      32, WAV header bytes 32, frame data bytes 64, terminating bytes 32,
//      MD5 16 bytes (52 bytes in all)
// and, at the descriptor's length, the header:
//   0  compression level 16, format flags 16, blocks per frame 32,
//      final frame blocks 32, total frames 32, bits per sample 16,
//      channels 16, sample rate 32 (24 bytes)
// Before 3980, one header:
//   6  compression level 16, format flags 16, channels 16, sample rate 32,
//      WAV header bytes 32, terminating bytes 32, total frames 32, final
//      frame blocks 32 (32 bytes)
// and blocks per frame follow from the version and the level.
// A block is one sample of every channel.
class ApeHeader
{
public:
    static constexpr size_t kDescriptorSize = 52;
    static constexpr size_t kHeaderSize = 24;
    static constexpr size_t kOldHeaderSize = 32;
    static constexpr uint16_t kFirstDescriptorVersion = 3980;

    uint16_t version = 0;
    uint16_t compressionLevel = 0;  // 1000 fast to 5000 insane
    uint16_t channels = 0;
    uint32_t sampleRate = 0;        // Hz
    uint32_t totalFrames = 0;
    uint32_t blocksPerFrame = 0;
    uint32_t finalFrameBlocks = 0;

    // Reads the start of the file: the old header whole, or the
    // descriptor; false when the bytes are too few or not Monkey's Audio.
    bool ParseStart(const unsigned char* bytes, size_t size);
    // Whether the header proper is still to come: at HeaderOffset(), for
    // ParseHeader.
    bool HasDescriptor() const { return version >= kFirstDescriptorVersion; }
    uint64_t HeaderOffset() const { return descriptorBytes; }
    bool ParseHeader(const unsigned char* bytes, size_t size);

    // Samples per channel: every frame full but the last.
    uint64_t Blocks() const;
    // "Fast", "Normal", "High", "Extra-high", "Insane"; null for another level.
    const char* LevelName() const;

private:
    uint32_t descriptorBytes = 0;
};

#endif
