#ifndef VIMETRA_FORMATS_TAGS_TRAILINGTAGS_H
#define VIMETRA_FORMATS_TAGS_TRAILINGTAGS_H

#include <cstdint>

class ByteSource;

// Tags at the end of an audio file, behind the audio data: an ID3v1 tag
// ("TAG" and 125 bytes, always last) and, before it, an APEv2 tag, whose
// 32-byte footer ("APETAGEX", version, size, item count, flags, 8 reserved
// bytes, little-endian) gives the size of the items and the footer; flag
// bit 31 adds a 32-byte header in front.
class TrailingTags
{
public:
    static constexpr uint64_t kId3v1Size = 128;  // Id3v1Tag::kSize
    static constexpr uint64_t kApeFooterSize = 32;

    // Whether [start, end) of source ends with an ID3v1 tag.
    static bool HasId3v1(ByteSource& source, uint64_t start, uint64_t end);
    // The bytes that the tags take at the end of [start, end): 0 without
    // tags. An APEv2 tag that claims more than the range holds is no tag.
    static uint64_t Size(ByteSource& source, uint64_t start, uint64_t end);
};

#endif
