#ifndef VIMETRA_FORMATS_FLV_AMFREADER_H
#define VIMETRA_FORMATS_FLV_AMFREADER_H

#include <cstddef>
#include <cstdint>
#include <string>

// Values of Action Message Format 0, as FLV script data stores them: a
// type marker, then the value (numbers are big-endian doubles, strings a
// 16-bit length and bytes, objects named properties up to 00 00 09). Reads
// within the bytes given; nested values deeper than a few levels fail.
class AmfReader
{
public:
    enum Marker
    {
        Number = 0x00,
        Boolean = 0x01,
        String = 0x02,
        Object = 0x03,
        Null = 0x05,
        Undefined = 0x06,
        Reference = 0x07,
        EcmaArray = 0x08,
        ObjectEnd = 0x09,
        StrictArray = 0x0A,
        Date = 0x0B,
        LongString = 0x0C
    };

    AmfReader(const unsigned char* bytes, size_t length) : data(bytes), size(length) {}

    bool ReadMarker(uint8_t& marker);
    // The value behind a marker just read.
    bool ReadNumber(double& value);
    bool ReadBoolean(bool& value);
    bool ReadString(std::string& value, uint8_t marker = String);
    // A property name inside an object (a string without its marker); an
    // empty name followed by ObjectEnd closes the object, which End reads.
    bool ReadName(std::string& name) { return ReadString(name, String); }
    bool AtObjectEnd() const;
    bool SkipObjectEnd();
    // The 32-bit count that opens an ECMA or strict array.
    bool ReadCount(uint32_t& count);
    // Passes over the value behind a marker just read.
    bool SkipValue(uint8_t marker, int depth = 0);

    size_t Position() const { return position; }

private:
    bool Skip(size_t count);
    bool SkipProperties(int depth);

    const unsigned char* data;
    size_t size;
    size_t position = 0;
};

#endif
