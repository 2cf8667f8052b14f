#ifndef VIMETRA_FORMATS_ASF_ASFCONTENTDESCRIPTION_H
#define VIMETRA_FORMATS_ASF_ASFCONTENTDESCRIPTION_H

#include <cstddef>
#include <string>

// The data of an ASF Content Description object: five 16-bit little-endian
// byte lengths (title, author, copyright, description, rating), then the
// five texts in that order, UTF-16LE, each usually ending in a NUL.
struct AsfContentDescription
{
    static const size_t kFixedSize = 10;

    // UTF-8; "" when the file gives none.
    std::string title;
    std::string author;
    std::string copyright;
    std::string description;
    std::string rating;

    // False, and no text, when the lengths run past the size bytes of data.
    bool Parse(const unsigned char* bytes, size_t size);
};

#endif
