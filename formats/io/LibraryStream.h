#ifndef VIMETRA_FORMATS_IO_LIBRARYSTREAM_H
#define VIMETRA_FORMATS_IO_LIBRARYSTREAM_H

#include <cstddef>
#include <cstdint>

class ByteSource;

// The part [base, base + length) of a source as a stream with a position
// of its own, for the read callbacks of a C library that parses headers.
// Once byteCap bytes have been delivered or callCap reads asked for, reads
// give nothing: a library that walks packet after packet until the audio
// starts cannot be made to read a whole file of empty packets.
class LibraryStream
{
public:
    LibraryStream(ByteSource& source, uint64_t base, uint64_t length, uint64_t byteCap, uint64_t callCap);

    // Reads up to count bytes at the position and moves past them.
    size_t Read(void* buffer, size_t count);
    // whence is SEEK_SET, SEEK_CUR or SEEK_END; false, the position
    // unchanged, for a position before 0 or past 2^63. A position past the
    // end is set (reads there give nothing): libraries that seek to a
    // table at the end of a cut file then find none, instead of failing.
    bool Seek(int64_t offset, int whence);
    uint64_t Tell() const { return position; }
    uint64_t Length() const { return length; }

private:
    ByteSource& source;
    const uint64_t base;
    const uint64_t length;
    const uint64_t byteCap;
    const uint64_t callCap;
    uint64_t position = 0;
    uint64_t delivered = 0;
    uint64_t calls = 0;
};

#endif
