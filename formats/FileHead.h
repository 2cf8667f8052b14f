#ifndef VIMETRA_FORMATS_FILEHEAD_H
#define VIMETRA_FORMATS_FILEHEAD_H

#include <cstddef>
#include <cstdint>

class ByteSource;

// What the probe knows of a file before any format claims it: its first
// bytes, read once, and where the ID3v2 tags at its start end. Every
// format judges these same bytes; whatever else it needs it reads through
// the source.
struct FileHead
{
    ByteSource& source;
    uint64_t size;                // the file's length
    const unsigned char* bytes;   // the first min(size, kProbeLength) bytes
    size_t length;                // how many bytes that is
    uint64_t tagEnd;              // behind every ID3v2 tag at the start; 0 without

    static constexpr size_t kProbeLength = 65536;

    // Whether the head begins with text at offset.
    bool Has(size_t offset, const char* text, size_t textLength) const;
    // Whether text follows the ID3v2 tags at the start (at 0 without
    // tags). A tag larger than the head puts it beyond: then it is read.
    bool HasBehindTags(const char* text, size_t textLength) const;
};

#endif
