#ifndef VIMETRA_TESTS_BYTESTRING_H
#define VIMETRA_TESTS_BYTESTRING_H

#include <cstdint>
#include <string>

// Numbers as the bytes a file stores them in, for tests that build headers
// by hand: little-endian (RIFF, ASF, OGM) and big-endian (ISO boxes, AIFF).
namespace ByteString
{
inline std::string Le16(uint16_t v)
{
    return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
}

inline std::string Le32(uint32_t v)
{
    return Le16(static_cast<uint16_t>(v & 0xFFFF)) + Le16(static_cast<uint16_t>(v >> 16));
}

inline std::string Le64(uint64_t v)
{
    return Le32(static_cast<uint32_t>(v)) + Le32(static_cast<uint32_t>(v >> 32));
}

inline std::string Be16(uint16_t v)
{
    return std::string{static_cast<char>(v >> 8), static_cast<char>(v & 0xFF)};
}

inline std::string Be32(uint32_t v)
{
    return Be16(static_cast<uint16_t>(v >> 16)) + Be16(static_cast<uint16_t>(v & 0xFFFF));
}

inline std::string Be64(uint64_t v)
{
    return Be32(static_cast<uint32_t>(v >> 32)) + Be32(static_cast<uint32_t>(v));
}
}

#endif
