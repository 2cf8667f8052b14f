#ifndef VIMETRA_FORMATS_TAGS_AIFFTEXTCHUNK_H
#define VIMETRA_FORMATS_TAGS_AIFFTEXTCHUNK_H

#include <cstddef>

class TagList;

// The text chunks of AIFF and AIFF-C: "NAME" (title), "AUTH" (author:
// artist), "(c) " (copyright, kept as "(c)"), "ANNO" (annotation: comment,
// one chunk each). The chunk's data is the text, its size the chunk size;
// UTF-8 when it is valid UTF-8, else ISO 8859-1.
class AiffTextChunk
{
public:
    // Whether id is one of these chunks.
    static bool IsText(const char id[4]);
    // Adds the chunk's text under its key.
    static void Parse(const char id[4], const unsigned char* bytes, size_t size, TagList& tags);
};

#endif
