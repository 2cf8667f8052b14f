#ifndef VIMETRA_FORMATS_TAGS_ID3GENRE_H
#define VIMETRA_FORMATS_TAGS_ID3GENRE_H

#include <string>

// The genre list of ID3v1 (0 to 79) and of Winamp's extensions (80 to 191),
// which ID3v1's genre byte and ID3v2's TCON "(17)" or "17" refer to, with
// the names ffprobe gives them.
class Id3Genre
{
public:
    static const unsigned kCount = 192;
    // The name of genre index; null for an index beyond the list.
    static const char* Name(unsigned index);
    // A TCON text made readable: "(17)" and "17" give "Rock", "(17)Indie"
    // gives "Indie" (the refinement), "(17)(18)" the first, any other text
    // is left as it is.
    static std::string FromTcon(const std::string& text);
};

#endif
