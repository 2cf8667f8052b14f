#ifndef VIMETRA_FORMATS_IO_SOURCECURSOR_H
#define VIMETRA_FORMATS_IO_SOURCECURSOR_H

#include <cstddef>
#include <cstdint>

#include "formats/io/ByteSource.h"

// A read position over a source, for readers that walk a file forward:
// each reader has its own, and the source has none.
class SourceCursor
{
public:
    explicit SourceCursor(ByteSource& input, uint64_t position = 0) : source(input), cursor(position) {}

    // Reads up to count bytes at the cursor and moves it past them; returns
    // how many were read (fewer at the end of the file).
    size_t Read(void* buffer, size_t count)
    {
        const size_t got = source.ReadAt(cursor, buffer, count);
        cursor += got;
        return got;
    }
    // Any position may be set; reads past the end of the file give 0 bytes.
    bool Seek(uint64_t position)
    {
        cursor = position;
        return true;
    }
    uint64_t Tell() const { return cursor; }
    uint64_t Length() const { return source.Size(); }
    ByteSource& Source() { return source; }

private:
    ByteSource& source;
    uint64_t cursor;
};

#endif
