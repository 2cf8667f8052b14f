#ifndef VIMETRA_FORMATS_IO_BLOCKCACHE_H
#define VIMETRA_FORMATS_IO_BLOCKCACHE_H

#include <memory>

#include "formats/io/ByteSource.h"

// A source read through a small cache, so that a file costs few requests
// (each one a round trip on a network file system):
// - the head of the file: what the probe reads first and one block more
//   (the frames that confirm a stream found near the head's end), read
//   with one request and kept for the whole analysis;
// - the tail: the last kTailSize bytes, read whole the first time a read
//   falls in them and kept, as formats come back to the end (ID3v1 and
//   APE tags, trailing zeros, the last Ogg pages, a moov box behind the
//   media);
// - a span that a format announces with Prefetch (up to kSpanSize), read
//   with one request;
// - the last block read elsewhere: headers that lie together cost one
//   request, a walk over many small structures one request per block.
// A read that none of them holds goes to the source as it is when it is a
// block long or longer.
class BlockCache : public ByteSource
{
public:
    explicit BlockCache(ByteSource& source);

    struct Span
    {
        const unsigned char* data;
        size_t size;
    };
    // The first bytes of the file, up to length (fewer for a shorter file),
    // read with one request the first time and kept.
    Span Head(size_t length);

    uint64_t Size() const override { return source.Size(); }
    size_t ReadAt(uint64_t offset, void* buffer, size_t length) override;
    void AdviseSequential(bool sequential) override { source.AdviseSequential(sequential); }
    void Prefetch(uint64_t offset, uint64_t length) override;
    uint64_t Requests() const override { return source.Requests(); }

    static constexpr size_t kBlockSize = 16384;
    static constexpr size_t kTailSize = 65536;
    static constexpr size_t kSpanSize = 1 << 20;

private:
    struct Buffer
    {
        std::unique_ptr<unsigned char[]> bytes;
        size_t size = 0;
        uint64_t start = 0;

        bool Holds(uint64_t offset, size_t length) const
        {
            return offset >= start && offset - start <= size && length <= size - (offset - start);
        }
        // Reads [at, at + length) of the source into the buffer.
        void Fill(ByteSource& source, uint64_t at, size_t length, size_t capacity);
    };
    // Copies what the buffer holds of the request from offset on; returns
    // the bytes copied.
    static size_t Copy(const Buffer& from, uint64_t offset, unsigned char* buffer, size_t length);

    // Neither buffer is cleared before it is read into: only the bytes
    // read are ever copied out.
    ByteSource& source;
    Buffer head;
    bool headRead = false;
    Buffer tail;
    bool tailRead = false;
    Buffer span;
    Buffer block;
};

#endif
