#ifndef VIMETRA_FORMATS_ASF_ASFLANGUAGELIST_H
#define VIMETRA_FORMATS_ASF_ASFLANGUAGELIST_H

#include <cstddef>
#include <string>
#include <vector>

// The data of an ASF Language List object (in the Header Extension): a
// 16-bit little-endian count, then for each language an 8-bit byte length
// and its RFC 1766 name in UTF-16LE ("en-us"). Extended Stream Properties
// objects point into it by index.
struct AsfLanguageList
{
    std::vector<std::string> languages;  // UTF-8

    // Reads the entries that lie within size bytes; false when one runs
    // past them (the entries before it are kept).
    bool Parse(const unsigned char* bytes, size_t size);
};

#endif
