#ifndef VIMETRA_FORMATS_ISOM_ILSTITEM_H
#define VIMETRA_FORMATS_ISOM_ILSTITEM_H

#include <cstddef>
#include <string>
#include <vector>

// One item of the item list of an MP4 file (moov/udta/meta/ilst): a box
// whose type names the item ("©nam", "trkn", "----" for a free-form one)
// and whose payload is made of boxes:
//   data  size(4) "data" type(4: version 0, then 24 bits: 1 UTF-8,
//         2 UTF-16BE, 0 binary, 21 and 22 big-endian signed and unsigned
//         integers, 13 and 14 pictures) locale(4) value
//   mean  size(4) "mean" version/flags(4) domain ("com.apple.iTunes")
//   name  size(4) "name" version/flags(4) the free-form item's name
// Several data boxes are several values. trkn and disk hold binary
// reserved(2) number(2) total(2), gnre an ID3v1 genre index plus one.
struct IlstItem
{
    std::string key;  // a common key (TagKey), else the item's own name
    std::vector<std::string> values;

    // Parses the payload of the item of box type `type` (four bytes).
    // False when it gives no value.
    bool Parse(const char* type, const unsigned char* bytes, size_t size);

    // The common key of a four-character code (ilst items and QuickTime
    // user data texts), else the code itself as UTF-8 ("©lyr").
    static std::string KeyOf(const char* type);
    // Whether the item is a picture, which is never read.
    static bool IsPicture(const char* type);
};

#endif
