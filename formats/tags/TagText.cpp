/*
 * Turns tag texts in ISO 8859-1, UTF-8 or UTF-16 into UTF-8 strings. The conversions first settle
 * the length, by dropping trailing zero units or by stopping at the first one, and then go through
 * the text character by character. Append encodes the code points of the ISO 8859-1 and UTF-16
 * paths, while UTF-8 input is checked with DecodeUtf8 and its valid sequences are copied as they
 * stand. No state is kept between calls.
 */
#include "formats/tags/TagText.h"

namespace
{
const unsigned long kReplacement = 0xFFFD;

// The length of text without its trailing zero units of unit bytes.
size_t WithoutZeros(const unsigned char* bytes, size_t size, size_t unit)
{
    // A partial unit at the end is cut off first so that whole units are compared: 5 bytes in
    // units of 2 count as 4.
    size -= size % unit;
    while (size >= unit)
    {
        bool zero = true;
        for (size_t i = 0; i < unit; ++i)
            zero = zero && bytes[size - unit + i] == 0;
        if (!zero)
            break;
        size -= unit;
    }
    return size;
}

// The code point of the UTF-8 sequence at bytes[at]; its length in length,
// 0 when it is no valid sequence (overlong forms, surrogates and values
// above U+10FFFF included).
unsigned long DecodeUtf8(const unsigned char* bytes, size_t size, size_t at, size_t& length)
{
    const unsigned char b = bytes[at];
    length = 0;
    if (b < 0x80)
    {
        length = 1;
        return b;
    }
    // The lead byte settles the sequence length, its own share of the bits and the smallest code
    // point that needs that many bytes.
    size_t n;
    unsigned long c;
    unsigned long lowest;
    if ((b & 0xE0) == 0xC0)
    {
        n = 2;
        c = b & 0x1F;
        lowest = 0x80;
    }
    else if ((b & 0xF0) == 0xE0)
    {
        n = 3;
        c = b & 0x0F;
        lowest = 0x800;
    }
    else if ((b & 0xF8) == 0xF0)
    {
        n = 4;
        c = b & 0x07;
        lowest = 0x10000;
    }
    else
    {
        return 0;
    }
    // The callers keep at below size, so the subtraction cannot wrap. A sequence cut short by the
    // end of the text is invalid.
    if (size - at < n)
        return 0;
    for (size_t i = 1; i < n; ++i)
    {
        if ((bytes[at + i] & 0xC0) != 0x80)
            return 0;
        c = c << 6 | (bytes[at + i] & 0x3F);
    }
    // C0 80 decodes to 0, which is below the 0x80 that two bytes start at, so it is refused as
    // overlong.
    if (c < lowest || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return 0;
    length = n;
    return c;
}
}

void TagText::Append(std::string& out, unsigned long c)
{
    if (c < 0x80)
    {
        out += static_cast<char>(c);
    }
    else if (c < 0x800)
    {
        // The shift binds tighter than the OR. U+00E9 gives 0xC0 | 3 and 0x80 | 0x29, the bytes C3
        // A9.
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    else if (c < 0x10000)
    {
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    else
    {
        out += static_cast<char>(0xF0 | c >> 18);
        out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string TagText::FromLatin1(const unsigned char* bytes, size_t size)
{
    size = WithoutZeros(bytes, size, 1);
    std::string out;
    out.reserve(size);
    for (size_t i = 0; i < size; ++i)
        Append(out, bytes[i]);
    return out;
}

bool TagText::IsUtf8(const unsigned char* bytes, size_t size)
{
    for (size_t at = 0; at < size;)
    {
        size_t length;
        DecodeUtf8(bytes, size, at, length);
        if (length == 0)
            return false;
        at += length;
    }
    return true;
}

std::string TagText::FromUtf8(const unsigned char* bytes, size_t size)
{
    size = WithoutZeros(bytes, size, 1);
    std::string out;
    out.reserve(size);
    for (size_t at = 0; at < size;)
    {
        size_t length;
        const unsigned long c = DecodeUtf8(bytes, size, at, length);
        if (length == 0)
        {
            // One byte is given up, not the whole expected sequence, so a valid character right
            // after a broken lead byte is still found.
            Append(out, kReplacement);
            ++at;
        }
        else
        {
            out.append(reinterpret_cast<const char*>(bytes + at), length);
            at += length;
        }
        (void)c;
    }
    return out;
}

std::string TagText::FromUtf8OrLatin1(const unsigned char* bytes, size_t size)
{
    const size_t length = WithoutZeros(bytes, size, 1);
    // The choice is made for the text as a whole: one invalid sequence makes every byte ISO
    // 8859-1, so a lone E9 becomes U+00E9 and not U+FFFD.
    return IsUtf8(bytes, length) ? std::string(reinterpret_cast<const char*>(bytes), length)
                                 : FromLatin1(bytes, length);
}

std::string TagText::FromUtf16(const unsigned char* bytes, size_t size, bool bigEndian)
{
    if (size >= 2 && ((bytes[0] == 0xFF && bytes[1] == 0xFE) || (bytes[0] == 0xFE && bytes[1] == 0xFF)))
    {
        bigEndian = bytes[0] == 0xFE;
        bytes += 2;
        size -= 2;
    }
    const bool odd = size % 2 != 0;
    const size_t length = WithoutZeros(bytes, size - size % 2, 2);
    std::string out;
    out.reserve(length);
    const auto unit = [&](size_t at) -> unsigned long {
        return bigEndian ? static_cast<unsigned long>(bytes[at] << 8 | bytes[at + 1])
                         : static_cast<unsigned long>(bytes[at] | bytes[at + 1] << 8);
    };
    for (size_t at = 0; at < length; at += 2)
    {
        const unsigned long c = unit(at);
        // A high surrogate in the last unit has no partner to read and falls through to the
        // replacement below.
        if (c >= 0xD800 && c <= 0xDBFF && at + 4 <= length)
        {
            const unsigned long low = unit(at + 2);
            if (low >= 0xDC00 && low <= 0xDFFF)
            {
                // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200, which is U+1F600. The extra step
                // of 2 passes over the low surrogate.
                Append(out, 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00));
                at += 2;
                continue;
            }
        }
        Append(out, c >= 0xD800 && c <= 0xDFFF ? kReplacement : c);
    }
    // A last byte without its pair, unless the text ended before it.
    if (odd && length == size - 1 && bytes[size - 1] != 0)
        Append(out, kReplacement);
    return out;
}

std::string TagText::FromUtf16UntilZero(const unsigned char* bytes, size_t size, bool bigEndian)
{
    // Both bytes of a unit must be zero to end the text, so the zero half of 41 00 does not stop
    // it.
    size_t length = 0;
    while (length + 2 <= size && (bytes[length] != 0 || bytes[length + 1] != 0))
        length += 2;
    return FromUtf16(bytes, length, bigEndian);
}

std::string TagText::FromUtf8UntilZero(const unsigned char* bytes, size_t size)
{
    size_t length = 0;
    while (length < size && bytes[length] != 0)
        ++length;
    return FromUtf8(bytes, length);
}

bool TagText::ToNumber(const std::string& text, size_t maxDigits, uint64_t& number)
{
    if (text.empty() || text.size() > maxDigits)
        return false;
    // Cleared before the digits are checked, so a false result can leave a partial value: "12a"
    // leaves 12.
    number = 0;
    for (char c : text)
    {
        if (c < '0' || c > '9')
            return false;
        // maxDigits must be at most 19 for each sum to fit in 64 bits.
        number = number * 10 + static_cast<uint64_t>(c - '0');
    }
    return true;
}
