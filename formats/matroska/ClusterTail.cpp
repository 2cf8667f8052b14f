#include "formats/matroska/ClusterTail.h"

#include <vector>

#include "formats/io/ByteOrder.h"
#include "formats/matroska/EbmlFileIO.h"

namespace
{
const uint32_t kClusterId = 0x1F43B675;
const uint32_t kTimestampId = 0xE7;
const uint32_t kSimpleBlockId = 0xA3;
const uint32_t kBlockGroupId = 0xA0;
const uint32_t kBlockId = 0xA1;
const uint64_t kUnknownSize = UINT64_MAX;

// An EBML variable-size integer at at: its length is told by the first set
// bit of its first byte (1 to 8 bytes). An ID keeps its marker bit; a size
// drops it, and a size of all ones is unknown.
bool ReadVint(const unsigned char* bytes, size_t size, size_t& at, bool keepMarker, uint64_t& value)
{
    if (at >= size || bytes[at] == 0)
        return false;
    size_t length = 1;
    while ((bytes[at] & (0x80 >> (length - 1))) == 0)
        ++length;
    if (length > size - at)
        return false;
    value = keepMarker ? bytes[at] : bytes[at] & (0xFF >> length);
    bool allOnes = value == (0xFFu >> length);
    for (size_t i = 1; i < length; ++i)
    {
        value = value << 8 | bytes[at + i];
        allOnes = allOnes && bytes[at + i] == 0xFF;
    }
    at += length;
    if (!keepMarker && allOnes)
        value = kUnknownSize;
    return true;
}

// A block's header: track number (a variable-size integer), then the
// timestamp relative to the Cluster's, signed 16 bits.
bool BlockTime(const unsigned char* bytes, size_t size, size_t at, int& relative)
{
    uint64_t track;
    if (!ReadVint(bytes, size, at, false, track) || size - at < 2)
        return false;
    relative = static_cast<int16_t>(static_cast<uint16_t>(bytes[at] << 8 | bytes[at + 1]));
    return true;
}

// Reads the Cluster whose ID starts at start: its Timestamp and the latest
// of its blocks, up to its end, the end of the bytes or the next Cluster.
bool ReadCluster(const unsigned char* bytes, size_t size, size_t start, uint64_t& units)
{
    size_t at = start + 4;
    uint64_t clusterSize;
    if (!ReadVint(bytes, size, at, false, clusterSize))
        return false;
    const size_t end = clusterSize != kUnknownSize && clusterSize < size - at ? at + clusterSize : size;
    bool haveTimestamp = false;
    bool haveBlock = false;
    uint64_t timestamp = 0;
    int latest = 0;
    while (at < end)
    {
        uint64_t id;
        uint64_t length;
        if (!ReadVint(bytes, end, at, true, id) || id == kClusterId || !ReadVint(bytes, end, at, false, length) ||
            length == kUnknownSize || length > end - at)
            break;
        if (id == kTimestampId && length <= 8)
        {
            timestamp = 0;
            for (size_t i = 0; i < length; ++i)
                timestamp = timestamp << 8 | bytes[at + i];
            haveTimestamp = true;
        }
        int relative;
        size_t block = at;
        uint64_t inner = 0;
        uint64_t innerLength = 0;
        // A BlockGroup's Block comes first in it, as writers put it.
        if (id == kBlockGroupId &&
            !(ReadVint(bytes, at + length, block, true, inner) && inner == kBlockId &&
              ReadVint(bytes, at + length, block, false, innerLength)))
            block = size;
        if ((id == kSimpleBlockId || id == kBlockGroupId) && block < size &&
            BlockTime(bytes, at + length, block, relative))
        {
            if (!haveBlock || relative > latest)
                latest = relative;
            haveBlock = true;
        }
        at += length;
    }
    if (!haveTimestamp || !haveBlock || (latest < 0 && timestamp < static_cast<uint64_t>(-latest)))
        return false;
    units = latest < 0 ? timestamp - static_cast<uint64_t>(-latest) : timestamp + static_cast<uint64_t>(latest);
    return true;
}
}

bool ClusterTail::LastTimestamp(const unsigned char* bytes, size_t size, uint64_t& units)
{
    for (size_t i = size < 4 ? 0 : size - 4 + 1; i-- > 0;)
    {
        if (ByteOrder::Be32(bytes + i) == kClusterId && ReadCluster(bytes, size, i, units))
            return true;
    }
    return false;
}

bool ClusterTail::LastTimestamp(EbmlFileIO& io, uint64_t dataStart, uint64_t end, uint64_t& units)
{
    if (end > io.Length())
        end = io.Length();
    if (end <= dataStart)
        return false;
    const uint64_t start = end - dataStart > kTailBytes ? end - kTailBytes : dataStart;
    std::vector<unsigned char> tail(static_cast<size_t>(end - start));
    io.setFilePointer(static_cast<::int64>(start));
    if (io.read(tail.data(), tail.size()) != tail.size())
        return false;
    return LastTimestamp(tail.data(), tail.size(), units);
}
