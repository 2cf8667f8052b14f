#ifndef VIMETRA_FORMATS_ISOM_QUICKTIMETEXT_H
#define VIMETRA_FORMATS_ISOM_QUICKTIMETEXT_H

#include <cstddef>
#include <string>
#include <vector>

// A QuickTime user data text (a "©xxx" box of moov/udta): one or more
// strings, each size(2) language(2) text(size bytes). The language is a
// Macintosh language code, whose text is in Mac OS Roman, or a packed
// ISO 639-2 code, whose text is UTF-8.
struct QuickTimeText
{
    std::vector<std::string> values;  // UTF-8, in the box's order

    // Parses the box's payload; false when it holds no text. A string that
    // declares more than is left ends the box there.
    bool Parse(const unsigned char* bytes, size_t size);
};

#endif
