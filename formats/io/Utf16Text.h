#ifndef VIMETRA_FORMATS_IO_UTF16TEXT_H
#define VIMETRA_FORMATS_IO_UTF16TEXT_H

#include <cstddef>
#include <string>

// Texts stored as UTF-16 (ASF, MP4 items of type 2), made UTF-8. A text
// ends at its first NUL code unit or its last whole unit (an odd byte at
// the end is dropped); a surrogate without its pair becomes U+FFFD, so the
// result is always valid UTF-8.
namespace Utf16Text
{
std::string FromLe(const unsigned char* bytes, size_t size);
std::string FromBe(const unsigned char* bytes, size_t size);
// Appends the UTF-8 of one code point (at most U+10FFFF).
void AppendUtf8(std::string& out, unsigned long codePoint);
// Bytes that are not valid UTF-8 replaced by U+FFFD, each, and a text cut
// at its first NUL byte.
std::string ValidUtf8(const unsigned char* bytes, size_t size);
}

#endif
