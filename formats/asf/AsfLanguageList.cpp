/*
 * Collects the language names in file order; an empty name keeps its place too, so that later
 * indexes still match.
 */
#include "formats/asf/AsfLanguageList.h"

#include "formats/io/ByteOrder.h"
#include "formats/tags/TagText.h"

bool AsfLanguageList::Parse(const unsigned char* bytes, size_t size)
{
    languages.clear();
    if (size < 2)
        return false;
    const unsigned count = ByteOrder::Le16(bytes);
    size_t at = 2;
    // Each entry takes a byte at least: at most size steps.
    for (unsigned i = 0; i < count; ++i)
    {
        // The first test keeps size - at - 1 from wrapping when the data ends before the length
        // byte.
        if (at >= size || bytes[at] > size - at - 1)
            return false;
        const size_t length = bytes[at];
        languages.push_back(TagText::FromUtf16UntilZero(bytes + at + 1, length, false));
        at += 1 + length;
    }
    return true;
}
