#ifndef VIMETRA_FORMATS_FLV_FLVMETADATA_H
#define VIMETRA_FORMATS_FLV_FLVMETADATA_H

#include <cstddef>
#include <optional>

// The onMetaData script tag of an FLV file: an AMF0 string "onMetaData",
// then an ECMA array (or object) of named values, of which these are kept.
// Values the writer left out stay empty.
struct FlvMetaData
{
    std::optional<double> duration;  // seconds
    std::optional<double> width;     // pixels
    std::optional<double> height;
    std::optional<double> framerate;      // frames per second
    std::optional<double> videodatarate;  // kbit/s, of 1024 bits as writers compute it
    std::optional<double> audiodatarate;
    std::optional<double> audiosamplerate;  // Hz
    std::optional<double> videocodecid;     // the codec IDs of the tags
    std::optional<double> audiocodecid;
    std::optional<bool> stereo;

    // False when the data is no onMetaData call; values read before bytes
    // that do not parse (a cut tag) are kept.
    bool Parse(const unsigned char* bytes, size_t size);
};

#endif
