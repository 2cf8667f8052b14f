#ifndef VIMETRA_FORMATS_ISOM_ISOLANGUAGE_H
#define VIMETRA_FORMATS_ISOM_ISOLANGUAGE_H

#include <cstdint>
#include <string>

// The 16-bit language code of a media header (mdhd) and of QuickTime user
// data texts. From 0x400 up: ISO 639-2/T letters packed five bits each
// ('a' is 1) below a zero bit. Below 0x400: a Macintosh language code (0 is
// English, 1 French, ...), whose texts are in Mac OS Roman. 0x7FFF and the
// packed "und" say nothing.
namespace IsoLanguage
{
// The ISO 639-2 code ("fre", "ger", as peers show Macintosh codes too); ""
// for no language or a code outside both ranges.
std::string Name(uint16_t code);
bool IsMacintosh(uint16_t code);
// Mac OS Roman bytes as UTF-8.
std::string MacRomanToUtf8(const unsigned char* bytes, size_t size);
}

#endif
