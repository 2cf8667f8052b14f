/*
 * Reads the script tag through one AmfReader: first the call's name, then the opening of the array
 * or object, then property after property until the end marker or the first read that fails.
 * Numbers are matched by name against a table of member pointers, and values not wanted are
 * skipped.
 */
#include "formats/flv/FlvMetaData.h"

#include <cmath>
#include <string>

#include "formats/flv/AmfReader.h"

namespace
{
// Negative, infinite or undefined numbers are values no writer means.
void Keep(std::optional<double>& field, double value)
{
    // A rejected value leaves the field as it was, so an earlier good number survives a bad
    // duplicate. Zero is kept.
    if (std::isfinite(value) && value >= 0.0)
        field = value;
}
}

bool FlvMetaData::Parse(const unsigned char* bytes, size_t size)
{
    AmfReader amf(bytes, size);
    uint8_t marker;
    std::string name;
    if (!amf.ReadMarker(marker) || marker != AmfReader::String || !amf.ReadString(name) || name != "onMetaData")
        return false;
    uint32_t count;
    // The array's count is read only to move past it. A value of another type still returns true,
    // with no field filled.
    if (!amf.ReadMarker(marker) || (marker == AmfReader::EcmaArray && !amf.ReadCount(count)) ||
        (marker != AmfReader::EcmaArray && marker != AmfReader::Object))
        return true;
    const struct
    {
        const char* name;
        std::optional<double> FlvMetaData::*field;
    } numbers[] = {
        {"duration", &FlvMetaData::duration},
        {"width", &FlvMetaData::width},
        {"height", &FlvMetaData::height},
        {"framerate", &FlvMetaData::framerate},
        {"videoframerate", &FlvMetaData::framerate},
        {"videodatarate", &FlvMetaData::videodatarate},
        {"audiodatarate", &FlvMetaData::audiodatarate},
        {"audiosamplerate", &FlvMetaData::audiosamplerate},
        {"videocodecid", &FlvMetaData::videocodecid},
        {"audiocodecid", &FlvMetaData::audiocodecid},
    };
    // Each pass has to consume the whole value, or the next name would be read from the middle of
    // it.
    while (!amf.AtObjectEnd() && amf.ReadName(name) && amf.ReadMarker(marker))
    {
        if (marker == AmfReader::Number)
        {
            double value;
            if (!amf.ReadNumber(value))
                break;
            for (const auto& number : numbers)
                if (name == number.name)
                    Keep(this->*number.field, value);
        }
        else if (marker == AmfReader::Boolean && name == "stereo")
        {
            bool value;
            if (!amf.ReadBoolean(value))
                break;
            stereo = value;
        }
        else if (!amf.SkipValue(marker))
        {
            break;
        }
    }
    return true;
}
