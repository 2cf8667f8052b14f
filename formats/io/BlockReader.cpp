#include "formats/io/BlockReader.h"

#include <cstring>

#include "formats/io/ByteSource.h"

BlockReader::BlockReader(ByteSource& input, uint64_t position, uint64_t fileLength)
    : source(input), length(fileLength), cursor(position), blockStart(0), blockLength(0)
{
}

bool BlockReader::Seek(uint64_t position)
{
    if (position > length)
        return false;
    cursor = position;
    return true;
}

bool BlockReader::Fill(uint64_t position)
{
    blockLength = 0;
    blockStart = position;
    blockLength = source.ReadAt(position, block, sizeof block);
    return blockLength > 0;
}

size_t BlockReader::Read(void* buffer, size_t count)
{
    std::memset(buffer, 0, count);
    if (count > BlockSize)
        return 0;
    // A block shorter than BlockSize ends at the end of the file (or where
    // the file stopped giving bytes): reads inside it need no new block.
    const uint64_t blockEnd = blockStart + blockLength;
    const bool inBlock = blockLength > 0 && cursor >= blockStart &&
                         (cursor + count <= blockEnd || (blockLength < BlockSize && cursor <= blockEnd));
    if (!inBlock && !Fill(cursor))
        return 0;
    const uint64_t available = blockStart + blockLength - cursor;
    const size_t got = available < count ? static_cast<size_t>(available) : count;
    std::memcpy(buffer, block + (cursor - blockStart), got);
    cursor += got;
    return got;
}
