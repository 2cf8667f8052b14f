#ifndef VIMETRA_FORMATS_ISOM_ID3GENRE_H
#define VIMETRA_FORMATS_ISOM_ID3GENRE_H

// The genre list of ID3v1 (0 to 79) and its common extensions (80 to 147),
// which the MP4 "gnre" item counts from 1.
namespace Id3Genre
{
// The name of genre index; nullptr past the list.
const char* Name(unsigned index);
}

#endif
