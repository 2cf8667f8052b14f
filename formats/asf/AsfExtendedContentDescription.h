#ifndef VIMETRA_FORMATS_ASF_ASFEXTENDEDCONTENTDESCRIPTION_H
#define VIMETRA_FORMATS_ASF_ASFEXTENDEDCONTENTDESCRIPTION_H

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

class TagBudget;

// The data of an ASF Extended Content Description object: a 16-bit
// little-endian count of descriptors, each
//   name length(2) name(UTF-16LE) value type(2) value length(2) value
// with the value types 0 UTF-16LE text, 1 bytes, 2 BOOL (32 bits here),
// 3 DWORD, 4 QWORD, 5 WORD (little-endian).
struct AsfExtendedContentDescription
{
    // Names (as the file has them) and values as UTF-8 texts, in the
    // file's order; byte arrays (WM/Picture) are passed over.
    std::vector<std::pair<std::string, std::string>> descriptors;

    // Reads the descriptors that lie whole within size bytes, while the
    // budget lasts; false when one runs past them.
    bool Parse(const unsigned char* bytes, size_t size, TagBudget& budget);

    // The common key of a descriptor name (WM/AlbumTitle, WM/AlbumArtist,
    // WM/Year, WM/TrackNumber, WM/Track, WM/PartOfSet, WM/Genre,
    // WM/Composer, WM/EncodingSettings, WM/ToolName, and Title, Author,
    // Description as some writers repeat the Content Description), else
    // the name itself.
    static std::string KeyOf(const std::string& name);
};

#endif
