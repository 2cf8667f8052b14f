/*
 * Decodes both layouts of the Monkey's Audio header from bytes the caller has read, and derives
 * the block count and the level's name. ParseStart comes first: it sets the version, which decides
 * whether the old header is taken on the spot or only the descriptor's length is kept. In the
 * second case the caller reads again at HeaderOffset() and calls ParseHeader, which supplies the
 * sound fields.
 */
#include "formats/ape/ApeHeader.h"

#include <cstring>

#include "formats/io/ByteOrder.h"

namespace
{
const uint16_t kExtraHigh = 4000;

// Before 3980 the header does not say how many blocks a frame holds.
uint32_t OldBlocksPerFrame(uint16_t version, uint16_t level)
{
    // Tested from the newest version down: 3950 gives 294912 blocks and 3900 gives 73728, while
    // 3850 gives 73728 at level 4000 and 9216 at the others.
    if (version >= 3950)
        return 73728 * 4;
    if (version >= 3900 || (version >= 3800 && level == kExtraHigh))
        return 73728;
    return 9216;
}
}

bool ApeHeader::ParseStart(const unsigned char* bytes, size_t size)
{
    if (size < 6 || (std::memcmp(bytes, "MAC ", 4) != 0 && std::memcmp(bytes, "MACF", 4) != 0))
        return false;
    version = ByteOrder::Le16(bytes + 4);
    if (HasDescriptor())
    {
        if (size < kDescriptorSize)
            return false;
        descriptorBytes = ByteOrder::Le32(bytes + 8);
        return true;
    }
    if (size < kOldHeaderSize)
        return false;
    compressionLevel = ByteOrder::Le16(bytes + 6);
    channels = ByteOrder::Le16(bytes + 10);
    sampleRate = ByteOrder::Le32(bytes + 12);
    totalFrames = ByteOrder::Le32(bytes + 24);
    finalFrameBlocks = ByteOrder::Le32(bytes + 28);
    blocksPerFrame = OldBlocksPerFrame(version, compressionLevel);
    return true;
}

bool ApeHeader::ParseHeader(const unsigned char* bytes, size_t size)
{
    if (size < kHeaderSize)
        return false;
    compressionLevel = ByteOrder::Le16(bytes);
    blocksPerFrame = ByteOrder::Le32(bytes + 4);
    finalFrameBlocks = ByteOrder::Le32(bytes + 8);
    totalFrames = ByteOrder::Le32(bytes + 12);
    channels = ByteOrder::Le16(bytes + 18);
    sampleRate = ByteOrder::Le32(bytes + 20);
    return true;
}

// Three frames of 73728 blocks with 1000 in the last give 2 x 73728 + 1000 = 148456. Without the
// test for zero, totalFrames - 1 would wrap.
uint64_t ApeHeader::Blocks() const
{
    // Below 2^64: (2^32 - 2) x (2^32 - 1) + 2^32 - 1.
    return totalFrames == 0 ? 0 : static_cast<uint64_t>(totalFrames - 1) * blocksPerFrame + finalFrameBlocks;
}

const char* ApeHeader::LevelName() const
{
    switch (compressionLevel)
    {
    case 1000:
        return "Fast";
    case 2000:
        return "Normal";
    case 3000:
        return "High";
    case 4000:
        return "Extra-high";
    case 5000:
        return "Insane";
    default:
        return nullptr;
    }
}
