/*
 * Splits the object's data into its five texts, all or none: every length is added up before the
 * first text is converted.
 */
#include "formats/asf/AsfContentDescription.h"

#include "formats/io/ByteOrder.h"
#include "formats/tags/TagText.h"

bool AsfContentDescription::Parse(const unsigned char* bytes, size_t size)
{
    std::string* const fields[] = {&title, &author, &copyright, &description, &rating};
    for (std::string* field : fields)
        field->clear();
    if (size < kFixedSize)
        return false;
    size_t total = kFixedSize;
    for (size_t i = 0; i < 5; ++i)
        total += ByteOrder::Le16(bytes + 2 * i);
    // This one test covers every read below: lengths of 8, 6, 0, 0 and 0 need 10 + 14 = 24 bytes.
    if (total > size)
        return false;
    size_t at = kFixedSize;
    for (size_t i = 0; i < 5; ++i)
    {
        const size_t length = ByteOrder::Le16(bytes + 2 * i);
        *fields[i] = TagText::FromUtf16UntilZero(bytes + at, length, false);
        at += length;
    }
    return true;
}
