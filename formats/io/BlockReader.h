#ifndef VIMETRA_FORMATS_IO_BLOCKREADER_H
#define VIMETRA_FORMATS_IO_BLOCKREADER_H

#include <cstddef>
#include <cstdint>

class ByteSource;

// Reads a file's structures (chunks, boxes, objects, elements) through its
// source, with a cursor of its own and the last block read kept in memory.
// A walk over many small structures then costs one source read per block
// instead of one per structure, while every read gives exactly what a seek
// and a read on the file would: the bytes up to the end of the file, 0 when
// there are none.
class BlockReader
{
public:
    // The cursor starts at position.
    BlockReader(ByteSource& source, uint64_t position, uint64_t fileLength);

    // Moves the cursor; a position past the end of the file fails and
    // leaves the cursor where it was.
    bool Seek(uint64_t position);
    // Reads up to count bytes (at most BlockSize) at the cursor and moves it
    // past them. Bytes beyond the end of the file read as zeros; returns the
    // number of bytes that the file held, 0 at the end or on a read error.
    size_t Read(void* buffer, size_t count);
    uint64_t Tell() const { return cursor; }

    static const size_t BlockSize = 4096;

private:
    bool Fill(uint64_t position);

    ByteSource& source;
    const uint64_t length;
    uint64_t cursor;
    uint64_t blockStart;
    size_t blockLength;  // 0: no block yet
    unsigned char block[BlockSize];
};

#endif
