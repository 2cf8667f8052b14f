#ifndef VIMETRA_FORMATS_CODECS_VIDEOCODECTABLE_H
#define VIMETRA_FORMATS_CODECS_VIDEOCODECTABLE_H

#include <cstddef>
#include <string>

// One row of the video four-character-code table. Texts are ISO 8859-1.
struct VideoCodecRow
{
    char key[5];
    char description[50];
};

// The number of rows; the definition is checked against it. Rows are only
// ever appended, so that every lookup keeps its answer.
const size_t kVideoCodecRows = 378;
extern const VideoCodecRow VideoCodecTable[kVideoCodecRows];

// The description of the first row whose key equals the code (four bytes as
// stored in the file, ending at the first zero byte), ASCII letter case
// ignored; nullptr when no row matches.
const char* FindVideoCodec(const char code[4]);

// "<description or Inconnu> (4CC : <code as read>)"
std::string FormatVideoCodec(const char* description, const char code[4]);
// The same with a code of any length, as containers that name codecs by
// text (Matroska's codec IDs) give it.
std::string FormatVideoCodec(const char* description, const std::string& code);

#endif
