#include "formats/FileHead.h"

#include <cstring>

bool FileHead::Has(size_t offset, const char* text, size_t textLength) const
{
    return offset <= length && textLength <= length - offset && std::memcmp(bytes + offset, text, textLength) == 0;
}
