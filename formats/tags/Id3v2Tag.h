#ifndef VIMETRA_FORMATS_TAGS_ID3V2TAG_H
#define VIMETRA_FORMATS_TAGS_ID3V2TAG_H

#include <cstddef>
#include <cstdint>

class ByteSource;

// ID3v2 tags at the start of a file (MPEG audio, FLAC, AAC streams). A tag
// is "ID3", a 2-byte version, a flags byte and a 28-bit size in four bytes
// of 7 bits each, counting what follows the 10-byte header; flag 0x10 adds
// a 10-byte footer. Some writers put two tags one after the other.
class Id3v2Tag
{
public:
    static const size_t kHeaderSize = 10;

    // The whole length of the tag whose header is given (header, body and
    // footer); 0 when the bytes are no ID3v2 header.
    static uint64_t Length(const unsigned char header[kHeaderSize]);

    // Where the data starts behind every ID3v2 tag at the start of the
    // file: 0 when the file starts with none. A tag that claims to reach
    // past the end of the file ends the search at the end.
    static uint64_t SkipAll(ByteSource& source);
};

#endif
