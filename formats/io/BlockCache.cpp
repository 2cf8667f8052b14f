#include "formats/io/BlockCache.h"

#include <cstring>
#include <initializer_list>

BlockCache::BlockCache(ByteSource& input) : source(input)
{
}

void BlockCache::Buffer::Fill(ByteSource& from, uint64_t at, size_t length, size_t capacity)
{
    if (!bytes)
        bytes.reset(new unsigned char[capacity]);
    start = at;
    size = length > 0 ? from.ReadAt(at, bytes.get(), length) : 0;
}

BlockCache::Span BlockCache::Head(size_t length)
{
    if (!headRead)
    {
        headRead = true;
        const uint64_t size = source.Size();
        const size_t wanted = static_cast<size_t>(size < length + kBlockSize ? size : length + kBlockSize);
        if (wanted > 0)
            head.Fill(source, 0, wanted, wanted);
    }
    return Span{head.bytes.get(), head.size < length ? head.size : length};
}

size_t BlockCache::Copy(const Buffer& from, uint64_t offset, unsigned char* buffer, size_t length)
{
    if (offset < from.start || offset - from.start >= from.size)
        return 0;
    const size_t at = static_cast<size_t>(offset - from.start);
    const size_t got = from.size - at < length ? from.size - at : length;
    std::memcpy(buffer, from.bytes.get() + at, got);
    return got;
}

void BlockCache::Prefetch(uint64_t offset, uint64_t length)
{
    const uint64_t size = source.Size();
    if (offset >= size)
        return;
    if (length > size - offset)
        length = size - offset;
    if (length > kSpanSize)
        length = kSpanSize;
    const size_t wanted = static_cast<size_t>(length);
    // Bytes already held cost nothing; a span that short is a block's work.
    if (wanted <= kBlockSize || head.Holds(offset, wanted) || span.Holds(offset, wanted) ||
        (size - offset <= kTailSize && size > kTailSize))
        return;
    span.Fill(source, offset, wanted, kSpanSize);
}

size_t BlockCache::ReadAt(uint64_t offset, void* buffer, size_t length)
{
    const uint64_t size = source.Size();
    if (length == 0 || offset >= size)
        return 0;
    if (length > size - offset)
        length = size - offset;
    unsigned char* out = static_cast<unsigned char*>(buffer);
    // What each buffer holds of the request, in turn, from its start on.
    size_t done = 0;
    const auto copyHeld = [&] {
        for (bool progress = true; progress && done < length;)
        {
            progress = false;
            for (const Buffer* from : {&head, &span, &tail, &block})
            {
                const size_t got = Copy(*from, offset + done, out + done, length - done);
                done += got;
                progress = progress || got > 0;
            }
        }
    };
    copyHeld();
    // The end of the file, read whole the first time a read reaches it.
    if (done < length && !tailRead && size > kTailSize && offset + done >= size - kTailSize)
    {
        tailRead = true;
        tail.Fill(source, size - kTailSize, kTailSize, kTailSize);
        copyHeld();
    }
    if (done == length)
        return done;
    const uint64_t at = offset + done;
    const size_t rest = length - done;
    if (rest >= kBlockSize)
        return done + source.ReadAt(at, out + done, rest);
    // A new block around the request. Near the end of the file it ends
    // there, so that reads walking backwards from the end find their bytes
    // in it too.
    uint64_t start = at;
    if (start + kBlockSize > size)
        start = size > kBlockSize ? size - kBlockSize : 0;
    block.Fill(source, start, static_cast<size_t>(size - start < kBlockSize ? size - start : kBlockSize), kBlockSize);
    return done + Copy(block, at, out + done, rest);
}
