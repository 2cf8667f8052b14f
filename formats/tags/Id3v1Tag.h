#ifndef VIMETRA_FORMATS_TAGS_ID3V1TAG_H
#define VIMETRA_FORMATS_TAGS_ID3V1TAG_H

#include <cstddef>
#include <cstdint>
#include <string>

class ByteSource;
class TagList;

// An ID3v1 tag: the last 128 bytes of a file (MPEG audio, FLAC), after the
// audio. Fixed fields of ISO 8859-1 text, padded with zero bytes or spaces:
//   offset   0   3  "TAG"
//            3  30  title
//           33  30  artist
//           63  30  album
//           93   4  year
//           97  30  comment; ID3v1.1 writes 28 bytes of comment, a zero
//                   byte and the track number (1 to 255) at 126
//          127   1  genre, an index into the ID3v1 list; 255: none
struct Id3v1Tag
{
    static const size_t kSize = 128;

    std::string title;
    std::string artist;
    std::string album;
    std::string year;
    std::string comment;
    uint8_t track = 0;  // 0: none (ID3v1.0)
    uint8_t genre = 255;

    // Whether the kSize bytes are a tag ("TAG" first); fills the fields
    // when they are. Fewer bytes are no tag.
    bool Parse(const unsigned char* bytes, size_t size);
    // Whether the file of length bytes ends with a tag; reads it if so.
    bool Read(ByteSource& source, uint64_t length);
    // The fields as tags (the text as ISO 8859-1, the genre by name),
    // empty ones left out.
    void AddTo(TagList& tags) const;
};

#endif
