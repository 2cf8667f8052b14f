#ifndef VIMETRA_FORMATS_TAGS_APETAG_H
#define VIMETRA_FORMATS_TAGS_APETAG_H

#include <cstddef>
#include <cstdint>

class TagList;

// An APE tag (version 1.000 or 2.000), at the end of WavPack, Monkey's
// Audio, Musepack, TTA and MP3 files. A 32-byte footer, little-endian:
//   0  "APETAGEX"   8  version (1000, 2000)   12  size of the items and
//   the footer   16  item count   20  flags (bit 31: a header of the same
//   form stands before the items; bit 29: this is that header)   24  8 zero bytes
// Each item: value size (4), flags (4: bits 1-2 the kind, 0 UTF-8 text,
// 1 binary, 2 a link), the key (ASCII, ended by a zero byte), the value.
// Text values may hold several values separated by zero bytes.
class ApeTag
{
public:
    static const size_t kFooterSize = 32;
    static const size_t kMaxTags = 1024;

    uint32_t version = 0;
    uint32_t size = 0;   // items and footer
    uint32_t count = 0;  // as declared; the items read are bounded by the bytes
    uint32_t flags = 0;

    bool HasHeader() const { return (flags & 0x80000000u) != 0; }
    // Whether the 32 bytes are a footer (or header); fills the fields.
    bool ParseFooter(const unsigned char* bytes, size_t available);
    // The items in bytes (what of them is at hand, from the first on) as
    // tags; binary items and links are passed over.
    void ParseItems(const unsigned char* bytes, size_t available, TagList& tags) const;
};

#endif
