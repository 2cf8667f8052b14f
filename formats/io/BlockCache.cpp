#include "formats/io/BlockCache.h"

#include <cstring>

BlockCache::BlockCache(ByteSource& input) : source(input)
{
}

BlockCache::Span BlockCache::Head(size_t length)
{
    if (!headRead)
    {
        headRead = true;
        const uint64_t size = source.Size();
        const size_t wanted = static_cast<size_t>(size < length ? size : length);
        if (wanted > 0)
        {
            head.reset(new unsigned char[wanted]);
            headSize = source.ReadAt(0, head.get(), wanted);
        }
    }
    return Span{head.get(), headSize};
}

size_t BlockCache::Copy(const unsigned char* from, size_t size, uint64_t fromStart, uint64_t offset, void* buffer,
                        size_t length)
{
    if (offset < fromStart || offset >= fromStart + size)
        return 0;
    const size_t at = static_cast<size_t>(offset - fromStart);
    const size_t got = size - at < length ? size - at : length;
    std::memcpy(buffer, from + at, got);
    return got;
}

size_t BlockCache::ReadAt(uint64_t offset, void* buffer, size_t length)
{
    const uint64_t size = source.Size();
    if (length == 0 || offset >= size)
        return 0;
    if (length > size - offset)
        length = static_cast<size_t>(size - offset);
    unsigned char* out = static_cast<unsigned char*>(buffer);
    // What the head holds of the request, then what the block holds.
    size_t done = Copy(head.get(), headSize, 0, offset, out, length);
    done += Copy(block.get(), blockSize, blockStart, offset + done, out + done, length - done);
    if (done == length)
        return done;
    const uint64_t at = offset + done;
    const size_t rest = length - done;
    if (rest >= kBlockSize)
        return done + source.ReadAt(at, out + done, rest);
    // A new block around the request. Near the end of the file it ends
    // there, so that reads walking backwards from the end (last pages,
    // footers) find their bytes in it too.
    uint64_t start = at;
    if (start + kBlockSize > size)
        start = size > kBlockSize ? size - kBlockSize : 0;
    if (!block)
        block.reset(new unsigned char[kBlockSize]);
    blockSize = source.ReadAt(start, block.get(), static_cast<size_t>(size - start < kBlockSize ? size - start : kBlockSize));
    blockStart = start;
    return done + Copy(block.get(), blockSize, blockStart, at, out + done, rest);
}
