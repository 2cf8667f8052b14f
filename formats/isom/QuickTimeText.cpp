/*
 * Walks the records in one pass, turns each text into UTF-8 by its language code and keeps the
 * non-empty ones.
 */
#include "formats/isom/QuickTimeText.h"

#include "formats/io/ByteOrder.h"
#include "formats/tags/TagText.h"
#include "formats/isom/IsoLanguage.h"

bool QuickTimeText::Parse(const unsigned char* bytes, size_t size)
{
    values.clear();
    for (size_t at = 0; size - at >= 4;)
    {
        const size_t length = ByteOrder::Be16(bytes + at);
        const uint16_t language = ByteOrder::Be16(bytes + at + 2);
        at += 4;
        // This check keeps at within size, so the unsigned size - at in the loop condition cannot
        // wrap.
        if (length > size - at)
            break;
        const unsigned char* text = bytes + at;
        at += length;
        std::string value = IsoLanguage::IsMacintosh(language) ? IsoLanguage::MacRomanToUtf8(text, length)
                                                               : TagText::FromUtf8UntilZero(text, length);
        if (!value.empty())
            values.push_back(value);
    }
    return !values.empty();
}
