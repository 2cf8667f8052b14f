/*
 * Walks a byte buffer with a single cursor, position, that moves forward only. A caller reads a
 * marker first and then passes over its value with the read or skip that fits it. SkipValue and
 * SkipProperties call each other for nested values and share one depth count. A failed call can
 * leave the cursor partway through a value, so callers stop at the first false.
 */
#include "formats/flv/AmfReader.h"

#include <cstring>

#include "formats/io/ByteOrder.h"

namespace
{
// Objects within objects within... script data of FLV files nests two or
// three levels (keyframes: {filepositions: [...]}).
const int kMaxDepth = 8;
}

bool AmfReader::Skip(size_t count)
{
    // Compares with the bytes left instead of adding to position, so a huge count cannot wrap. The
    // subtraction holds because position never passes size.
    if (size - position < count)
        return false;
    position += count;
    return true;
}

bool AmfReader::ReadMarker(uint8_t& marker)
{
    if (position >= size)
        return false;
    marker = data[position++];
    return true;
}

bool AmfReader::ReadNumber(double& value)
{
    if (size - position < 8)
        return false;
    const uint64_t bits = ByteOrder::Be64(data + position);
    // Copying the bits avoids the aliasing and alignment trouble of a pointer cast.
    std::memcpy(&value, &bits, sizeof value);
    position += 8;
    return true;
}

bool AmfReader::ReadBoolean(bool& value)
{
    if (position >= size)
        return false;
    value = data[position++] != 0;
    return true;
}

bool AmfReader::ReadString(std::string& value, uint8_t marker)
{
    // Any marker but LongString gets the two-byte length, which is how ReadName reads names.
    const size_t lengthSize = marker == LongString ? 4 : 2;
    if (size - position < lengthSize)
        return false;
    const size_t length = lengthSize == 4 ? ByteOrder::Be32(data + position) : ByteOrder::Be16(data + position);
    position += lengthSize;
    // On failure the cursor already stands behind the length: 00 05 with three bytes left returns
    // false, two bytes further on.
    if (size - position < length)
        return false;
    value.assign(reinterpret_cast<const char*>(data + position), length);
    position += length;
    return true;
}

bool AmfReader::AtObjectEnd() const
{
    // Only peeks. With fewer than three bytes left it is false, and the next read then fails.
    return size - position >= 3 && data[position] == 0 && data[position + 1] == 0 && data[position + 2] == ObjectEnd;
}

bool AmfReader::SkipObjectEnd()
{
    return AtObjectEnd() && Skip(3);
}

bool AmfReader::ReadCount(uint32_t& count)
{
    if (size - position < 4)
        return false;
    count = ByteOrder::Be32(data + position);
    position += 4;
    return true;
}

bool AmfReader::SkipProperties(int depth)
{
    // Each property is at least three bytes: the loop ends with the data.
    std::string name;
    while (!AtObjectEnd())
    {
        uint8_t marker;
        if (!ReadName(name) || !ReadMarker(marker) || !SkipValue(marker, depth + 1))
            return false;
    }
    return SkipObjectEnd();
}

bool AmfReader::SkipValue(uint8_t marker, int depth)
{
    // Bounds the recursion, whatever the data holds. The test comes before the switch, so even a
    // plain number at depth 9 fails.
    if (depth > kMaxDepth)
        return false;
    uint32_t count;
    switch (marker)
    {
    case Number: return Skip(8);
    case Boolean: return Skip(1);
    case String:
    case LongString:
    {
        std::string text;
        return ReadString(text, marker);
    }
    case Null:
    case Undefined: return true;
    case Reference: return Skip(2);
    case Date: return Skip(10);
    case Object: return SkipProperties(depth);
    case EcmaArray:
        // The count is only a hint: the properties run to the end marker.
        return ReadCount(count) && SkipProperties(depth);
    case StrictArray:
        if (!ReadCount(count))
            return false;
        // Every value takes a byte at least: a count beyond the data fails
        // there.
        for (uint32_t i = 0; i < count; ++i)
        {
            uint8_t inner;
            if (!ReadMarker(inner) || !SkipValue(inner, depth + 1))
                return false;
        }
        return true;
    default: return false;
    }
}
