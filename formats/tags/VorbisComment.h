#ifndef VIMETRA_FORMATS_TAGS_VORBISCOMMENT_H
#define VIMETRA_FORMATS_TAGS_VORBISCOMMENT_H

#include <cstddef>
#include <string>

#include "model/TagList.h"

// A Vorbis comment block (Ogg Vorbis, Opus, Speex, FLAC, Theora, OGM),
// little-endian: the vendor's length (4) and text, the comment count (4),
// then each comment's length (4) and text, "KEY=value" in UTF-8 with a
// key of ASCII letters compared without regard to case. The count is
// bounded by the bytes: each comment takes 4 bytes at least.
class VorbisComment
{
public:
    static const size_t kMaxTags = 1024;

    std::string vendor;
    // The comments in their order, the common keys under their names; the
    // vendor as the encoder when no ENCODER comment names one. Pictures
    // (METADATA_BLOCK_PICTURE, COVERART) are left out.
    TagList tags;
    std::string language;  // the first LANGUAGE comment

    // bytes: the block from the vendor's length on. False when not even
    // the vendor fits; comments past the bytes are left out.
    bool Parse(const unsigned char* bytes, size_t size);
};

#endif
