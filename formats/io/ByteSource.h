#ifndef VIMETRA_FORMATS_IO_BYTESOURCE_H
#define VIMETRA_FORMATS_IO_BYTESOURCE_H

#include <cstddef>
#include <cstdint>

// The bytes of one file, read at an offset (no cursor, so that readers of
// one source do not move each other). Every analysis reads through one.
class ByteSource
{
public:
    virtual ~ByteSource() = default;

    // The length the file had when it was opened: no read goes past it, so
    // a file that grows while it is read cannot make a scan endless.
    virtual uint64_t Size() const = 0;
    // Reads up to length bytes at offset into buffer; returns how many were
    // read: fewer at the end of the file, 0 past it or on a read error.
    virtual size_t ReadAt(uint64_t offset, void* buffer, size_t length) = 0;
    // Advice only: the rest will be read through (true), or only here and
    // there (false, the default).
    virtual void AdviseSequential(bool) {}
    // Advice only: the bytes at [offset, offset + length) will be read
    // next, so a cache may read them with one request.
    virtual void Prefetch(uint64_t /*offset*/, uint64_t /*length*/) {}
    // Requests made to the storage so far (reads of the underlying file).
    virtual uint64_t Requests() const { return 0; }
};

#endif
