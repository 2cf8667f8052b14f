#ifndef VIMETRA_FORMATS_TAGS_RIFFINFOLIST_H
#define VIMETRA_FORMATS_TAGS_RIFFINFOLIST_H

#include <cstddef>

class TagList;

// A RIFF "LIST" of type "INFO" (WAVE, AVI): chunks of a 4-byte ID, a
// 32-bit little-endian size and that many bytes of text ended by a zero
// byte, each padded to an even length. INAM title, IART artist, IPRD
// album (product), ICRD date, IGNR genre, ICMT comment, ISFT encoder
// (software), ITRK and IPRT track, IMUS composer (music by); other IDs
// stay under their own names (ICMS is "commissioned by", no composer).
// Texts are UTF-8 when they are valid UTF-8, else ISO 8859-1.
class RiffInfoList
{
public:
    static const size_t kMaxTags = 1024;

    // bytes: the list's data behind "INFO", what of it is at hand.
    static void Parse(const unsigned char* bytes, size_t size, TagList& tags);
};

#endif
