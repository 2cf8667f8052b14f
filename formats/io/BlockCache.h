#ifndef VIMETRA_FORMATS_IO_BLOCKCACHE_H
#define VIMETRA_FORMATS_IO_BLOCKCACHE_H

#include <memory>

#include "formats/io/ByteSource.h"

// A source read through a small cache: the head of the file (what the probe
// read first, kept for the whole analysis) and the last block read
// elsewhere. Headers that lie together cost one request, a walk over many
// small structures one request per block; a read of a block or more goes
// to the source as it is.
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
    uint64_t Requests() const override { return source.Requests(); }

    static constexpr size_t kBlockSize = 16384;

private:
    // Copies what [fromStart, fromStart + size) holds of the request;
    // returns the bytes copied from offset on.
    static size_t Copy(const unsigned char* from, size_t size, uint64_t fromStart, uint64_t offset, void* buffer,
                       size_t length);

    // Neither buffer is cleared before it is read into: only the bytes
    // read are ever copied out.
    ByteSource& source;
    std::unique_ptr<unsigned char[]> head;
    size_t headSize = 0;
    bool headRead = false;
    std::unique_ptr<unsigned char[]> block;
    size_t blockSize = 0;
    uint64_t blockStart = 0;
};

#endif
