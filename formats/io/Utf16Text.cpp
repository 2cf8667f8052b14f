/*
 * Turns UTF-16 of either byte order, or bytes meant as UTF-8, into valid UTF-8. FromLe and FromBe
 * share Decode, which joins surrogate pairs and has AppendUtf8 encode each code point. ValidUtf8
 * copies well-formed sequences unchanged and needs AppendUtf8 only for the replacement.
 */
#include "formats/io/Utf16Text.h"

namespace
{
const unsigned long kReplacement = 0xFFFD;

std::string Decode(const unsigned char* bytes, size_t size, bool littleEndian)
{
    std::string out;
    const size_t units = size / 2;
    for (size_t i = 0; i < units; ++i)
    {
        auto unit = [&](size_t at) {
            return littleEndian ? static_cast<unsigned>(bytes[2 * at] | bytes[2 * at + 1] << 8)
                                : static_cast<unsigned>(bytes[2 * at] << 8 | bytes[2 * at + 1]);
        };
        const unsigned first = unit(i);
        if (first == 0)
            break;
        // The bound is tested before unit(i + 1) is read, so a high surrogate in the last unit
        // does not read past the buffer.
        if (first >= 0xD800 && first < 0xDC00 && i + 1 < units && unit(i + 1) >= 0xDC00 && unit(i + 1) < 0xE000)
        {
            const unsigned second = unit(++i);
            // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
            Utf16Text::AppendUtf8(out, 0x10000 + ((first - 0xD800) << 10) + (second - 0xDC00));
        }
        else if (first >= 0xD800 && first < 0xE000)
            Utf16Text::AppendUtf8(out, kReplacement);
        else
            Utf16Text::AppendUtf8(out, first);
    }
    return out;
}
}

void Utf16Text::AppendUtf8(std::string& out, unsigned long c)
{
    if (c < 0x80)
        out += static_cast<char>(c);
    else if (c < 0x800)
    {
        // U+00E9 becomes C3 A9: the top bits 3 go into the lead, the low six, 0x29, into the
        // second byte.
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

std::string Utf16Text::FromLe(const unsigned char* bytes, size_t size)
{
    return Decode(bytes, size, true);
}

std::string Utf16Text::FromBe(const unsigned char* bytes, size_t size)
{
    return Decode(bytes, size, false);
}

std::string Utf16Text::ValidUtf8(const unsigned char* bytes, size_t size)
{
    std::string out;
    for (size_t i = 0; i < size && bytes[i] != 0;)
    {
        const unsigned char lead = bytes[i];
        // A continuation byte, or a lead of 0xF8 and above, gets length 0 and so counts as
        // invalid.
        size_t length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
        unsigned long c = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
        // A sequence cut off by the end of the data fails here, before the loop could read beyond
        // it.
        bool valid = length != 0 && i + length <= size;
        for (size_t k = 1; valid && k < length; ++k)
        {
            valid = (bytes[i + k] & 0xC0) == 0x80;
            c = c << 6 | (bytes[i + k] & 0x3F);
        }
        // Overlong forms, surrogates and code points past U+10FFFF are no
        // UTF-8.
        static const unsigned long kLowest[5] = {0, 0, 0x80, 0x800, 0x10000};
        // C0 80 decodes to 0, below the 0x80 that two bytes must reach, and is refused.
        if (valid && (c < kLowest[length] || (c >= 0xD800 && c < 0xE000) || c > 0x10FFFF))
            valid = false;
        if (!valid)
        {
            AppendUtf8(out, kReplacement);
            // Only the lead is skipped, so the bytes after it are judged afresh: E2 82 41 gives
            // two replacements, then "A".
            ++i;
            continue;
        }
        out.append(reinterpret_cast<const char*>(bytes + i), length);
        i += length;
    }
    return out;
}
