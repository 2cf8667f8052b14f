#include "formats/aiff/AiffCommonChunk.h"

#include <cmath>
#include <cstring>

#include "formats/codecs/AudioCodecTable.h"
#include "formats/io/ByteOrder.h"

namespace
{
// AIFF-C compression types. tag is the WAVE format tag of the same coding,
// 0 where the WAVE form of the codec frames its data differently (IMA ADPCM
// in QuickTime's 34-byte blocks, GSM in bare 33-byte frames) or has none.
struct Compression
{
    char type[5];
    uint16_t tag;
    const char* name;  // for tag 0
    bool uncompressed;
    // Sample frames in one of the units that numSampleFrames counts: a
    // compressed AIFF-C file counts packets. 0: not fixed by the codec.
    uint32_t framesPerPacket;
};

const Compression kCompressions[] = {
    {"NONE", 0x0001, nullptr, true, 1},  // big-endian signed integers
    {"twos", 0x0001, nullptr, true, 1},  // the same, QuickTime's name
    {"sowt", 0x0001, nullptr, true, 1},  // little-endian
    {"raw ", 0x0001, nullptr, true, 1},  // unsigned 8-bit
    {"in24", 0x0001, nullptr, true, 1},
    {"in32", 0x0001, nullptr, true, 1},
    {"fl32", 0x0003, nullptr, true, 1},
    {"FL32", 0x0003, nullptr, true, 1},
    {"fl64", 0x0003, nullptr, true, 1},
    {"FL64", 0x0003, nullptr, true, 1},
    {"ulaw", 0x0007, nullptr, false, 1},
    {"ULAW", 0x0007, nullptr, false, 1},
    {"alaw", 0x0006, nullptr, false, 1},
    {"ALAW", 0x0006, nullptr, false, 1},
    {"ima4", 0, "IMA ADPCM", false, 64},
    {"MAC3", 0, "MACE 3:1", false, 6},
    {"MAC6", 0, "MACE 6:1", false, 6},
    {"GSM ", 0, "GSM 6.10", false, 160},
    {"Qclp", 0, "QCELP", false, 160},
    {"QDMC", 0, "QDesign Music", false, 0},
    {"QDM2", 0, "QDesign Music 2", false, 0},
};

const Compression* FindCompression(const char* type)
{
    for (const Compression& row : kCompressions)
        if (std::memcmp(row.type, type, 4) == 0)
            return &row;
    return nullptr;
}
}

double AiffCommonChunk::Extended(const unsigned char b[10])
{
    const int exponent = (b[0] & 0x7F) << 8 | b[1];
    const uint64_t mantissa = ByteOrder::Be64(b + 2);
    if (exponent == 0x7FFF)
        return 0.0;  // infinity or NaN: no rate
    // mantissa x 2^(exponent - 16383 - 63); ldexp saturates to 0 or
    // infinity instead of overflowing.
    const double magnitude = std::ldexp(static_cast<double>(mantissa), exponent - 16383 - 63);
    return (b[0] & 0x80) != 0 ? -magnitude : magnitude;
}

bool AiffCommonChunk::Parse(const unsigned char* bytes, size_t size, bool compressed)
{
    if (size < kSize)
        return false;
    channels = ByteOrder::Be16(bytes);
    sampleFrames = ByteOrder::Be32(bytes + 2);
    sampleSize = ByteOrder::Be16(bytes + 6);
    const double rate = Extended(bytes + 8);
    sampleRate = std::isfinite(rate) && rate > 0.0 && rate < 4294967296.0 ? rate : 0.0;
    if (compressed)
    {
        if (size < kCompressedSize)
            return false;
        std::memcpy(compressionType, bytes + 18, 4);
        compressionType[4] = '\0';
    }
    return true;
}

uint32_t AiffCommonChunk::FramesPerPacket() const
{
    const Compression* row = FindCompression(compressionType);
    return row != nullptr ? row->framesPerPacket : 0;
}

bool AiffCommonChunk::IsUncompressed() const
{
    const Compression* row = FindCompression(compressionType);
    return row != nullptr && row->uncompressed;
}

std::string AiffCommonChunk::CodecText() const
{
    const Compression* row = FindCompression(compressionType);
    if (row != nullptr)
        return row->tag != 0 ? FormatAudioCodec(FindAudioCodec(row->tag), row->tag) : row->name;
    // An unknown type shows its four characters when they are printable.
    for (int i = 0; i < 4; ++i)
        if (static_cast<unsigned char>(compressionType[i]) < 0x20 ||
            static_cast<unsigned char>(compressionType[i]) > 0x7E)
            return "Inconnu";
    return compressionType;
}
