/*
 * Turns 16-bit language codes into three-letter names and Mac OS Roman text into UTF-8. Name first
 * asks IsMacintosh which kind of code it has, then either looks it up in two tables or unpacks its
 * letters, and answers an empty string for whatever it cannot name. Nothing here keeps state.
 */
#include "formats/isom/IsoLanguage.h"

#include <cstddef>

#include "formats/tags/TagText.h"

namespace
{
// Macintosh language codes 0 to 94 and 128 to 150 (Script Manager), as the
// bibliographic ISO 639-2 codes that peers show; "" where none fits.
const char* const kMacintosh[] = {
    "eng", "fre", "ger", "ita", "dut", "swe", "spa", "dan", "por", "nor", "heb", "jpn", "ara", "fin", "gre", "ice",
    "mlt", "tur", "hrv", "chi", "urd", "hin", "tha", "kor", "lit", "pol", "hun", "est", "lav", "smi", "fao", "per",
    "rus", "chi", "dut", "gle", "alb", "rum", "cze", "slo", "slv", "yid", "srp", "mac", "bul", "ukr", "bel", "uzb",
    "kaz", "aze", "aze", "arm", "geo", "mol", "kir", "tgk", "tuk", "mon", "mon", "pus", "kur", "kas", "snd", "tib",
    "nep", "san", "mar", "ben", "asm", "guj", "pan", "ori", "mal", "kan", "tam", "tel", "sin", "bur", "khm", "lao",
    "vie", "ind", "tgl", "may", "may", "amh", "tir", "orm", "som", "swa", "kin", "run", "nya", "mlg", "epo",
};
// Entry 0 is code 128. Codes 95 to 127 lie between the two tables and have no name.
const char* const kMacintoshFrom128[] = {
    "wel", "baq", "cat", "lat", "que", "grn", "aym", "tat", "uig", "dzo", "jav", "sun",
    "glg", "afr", "bre", "iku", "gla", "glv", "gle", "ton", "gre", "kal", "aze",
};

// Mac OS Roman 0x80 to 0xFF.
const unsigned short kMacRoman[128] = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1, 0x00E0, 0x00E2, 0x00E4, 0x00E3, 0x00E5,
    0x00E7, 0x00E9, 0x00E8, 0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3, 0x00F2, 0x00F4,
    0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC, 0x2020, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6,
    0x00DF, 0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8, 0x221E, 0x00B1, 0x2264, 0x2265,
    0x00A5, 0x00B5, 0x2202, 0x2211, 0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8, 0x00BF,
    0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB, 0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5,
    0x0152, 0x0153, 0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x25CA, 0x00FF, 0x0178, 0x2044,
    0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02, 0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1,
    0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC, 0x00D3, 0x00D4, 0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9,
    0x0131, 0x02C6, 0x02DC, 0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7,
};
}

bool IsoLanguage::IsMacintosh(uint16_t code)
{
    // The smallest packed code has 'a' (1) as its first letter, 1 << 10 = 0x400, so the two kinds
    // cannot overlap.
    return code < 0x400;
}

std::string IsoLanguage::Name(uint16_t code)
{
    if (IsMacintosh(code))
    {
        const size_t count = sizeof kMacintosh / sizeof kMacintosh[0];
        const size_t more = sizeof kMacintoshFrom128 / sizeof kMacintoshFrom128[0];
        if (code < count)
            return kMacintosh[code];
        if (code >= 128 && code - 128u < more)
            return kMacintoshFrom128[code - 128];
        return std::string();
    }
    // A zero bit, then three letters of five bits, each 'a' - 1 + value.
    std::string letters;
    // The first letter sits highest. 0x1A45 gives 6, 18 and 5 at shifts 10, 5 and 0: "fre".
    for (int shift = 10; shift >= 0; shift -= 5)
    {
        const unsigned value = (code >> shift) & 0x1F;
        // Five bits can hold 0 and 27 to 31, which are no letters; 0x7FFF stops here, its first
        // value being 31.
        if (value < 1 || value > 26)
            return std::string();
        letters += static_cast<char>('a' - 1 + value);
    }
    // The loop never looks at the top bit, so a code that has it set is refused here even when its
    // letters are good.
    if ((code & 0x8000) != 0 || letters == "und")
        return std::string();
    return letters;
}

std::string IsoLanguage::MacRomanToUtf8(const unsigned char* bytes, size_t size)
{
    std::string out;
    // Stops at the first zero byte or at size, so the text needs no terminator. Bytes below 0x80
    // are ASCII; 0x8E takes entry 14, 0x00E9.
    for (size_t i = 0; i < size && bytes[i] != 0; ++i)
        TagText::Append(out, bytes[i] < 0x80 ? bytes[i] : kMacRoman[bytes[i] - 0x80]);
    return out;
}
