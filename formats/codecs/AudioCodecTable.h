#ifndef VIMETRA_FORMATS_CODECS_AUDIOCODECTABLE_H
#define VIMETRA_FORMATS_CODECS_AUDIOCODECTABLE_H

#include <cstdint>
#include <cstddef>
#include <string>

// One row of the audio format-tag table (wFormatTag of WAVEFORMATEX).
// Names are ISO 8859-1.
struct AudioCodecRow
{
    uint16_t tag;
    char name[50];
};

// The number of rows; the definition is checked against it. Rows are only
// ever appended, so that every lookup keeps its answer.
const size_t kAudioCodecRows = 159;
extern const AudioCodecRow AudioCodecTable[kAudioCodecRows];

// The name of the first row with this tag; nullptr when no row has it.
const char* FindAudioCodec(uint16_t tag);

// "<name or Inconnu> (0x%04X)". The tag is 32-bit so that the Ogg analyser can
// show a subtype such as "-1" as 0xFFFFFFFF.
std::string FormatAudioCodec(const char* name, uint32_t tag);

#endif
