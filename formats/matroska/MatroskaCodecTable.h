#ifndef VIMETRA_FORMATS_MATROSKA_MATROSKACODECTABLE_H
#define VIMETRA_FORMATS_MATROSKA_MATROSKACODECTABLE_H

#include <cstdint>
#include <string>

// Matroska names codecs by text (CodecID). Video IDs map to a key of the
// video four-character-code table, audio IDs to a WAVE format tag where one
// is in common use, else to a name alone.
struct MatroskaAudioCodec
{
    const char* name;  // nullptr: take the name of tag from the audio table
    uint16_t tag;      // 0: no tag, the name is shown alone
};

// The video table key for a CodecID; nullptr when none fits.
const char* MatroskaVideoKey(const std::string& codecId);
// The audio codec for a CodecID; nullptr when it is not known.
const MatroskaAudioCodec* MatroskaAudio(const std::string& codecId);

#endif
