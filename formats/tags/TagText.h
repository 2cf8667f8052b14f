#ifndef VIMETRA_FORMATS_TAGS_TAGTEXT_H
#define VIMETRA_FORMATS_TAGS_TAGTEXT_H

#include <cstddef>
#include <cstdint>
#include <string>

// The texts that tags store, made UTF-8: every result is valid UTF-8,
// whatever the bytes (a byte or unit that is no character becomes U+FFFD).
// Tags end a text with one or more zero units, which are dropped.
class TagText
{
public:
    // ISO 8859-1: each byte is the character of that number.
    static std::string FromLatin1(const unsigned char* bytes, size_t size);
    // UTF-8 as it should be; a bad sequence becomes U+FFFD.
    static std::string FromUtf8(const unsigned char* bytes, size_t size);
    // UTF-8 when the bytes are valid UTF-8, else ISO 8859-1: what RIFF,
    // AIFF and ID3v1 texts hold in practice (old writers the code page of
    // their system, new ones UTF-8).
    static std::string FromUtf8OrLatin1(const unsigned char* bytes, size_t size);
    // UTF-16 in 2-byte units: a byte order mark (FF FE or FE FF) decides
    // the order and is dropped, else bigEndian does. A lone surrogate or
    // an odd last byte becomes U+FFFD.
    static std::string FromUtf16(const unsigned char* bytes, size_t size, bool bigEndian);
    // The fields that containers end with a zero (ASF, MP4 and Matroska
    // texts): the text stops at the first zero unit, and a last byte
    // without its pair is dropped; what follows is not text.
    static std::string FromUtf16UntilZero(const unsigned char* bytes, size_t size, bool bigEndian);
    static std::string FromUtf8UntilZero(const unsigned char* bytes, size_t size);

    // A tag's number: decimal digits only, at most maxDigits of them (9
    // keep it below 2^32, 18 below 2^63); false for any other text.
    static bool ToNumber(const std::string& text, size_t maxDigits, uint64_t& number);

    static bool IsUtf8(const unsigned char* bytes, size_t size);
    // Appends code point c as UTF-8.
    static void Append(std::string& out, unsigned long c);
};

#endif
