/*
 * Compares text with the file's bytes, in memory where the head covers them and through the source
 * otherwise.
 */
#include "formats/FileHead.h"

#include <cstring>
#include <vector>

#include "formats/io/ByteSource.h"

bool FileHead::Has(size_t offset, const char* text, size_t textLength) const
{
    // The order of the tests matters: once offset <= length holds, length - offset cannot wrap
    // below zero.
    return offset <= length && textLength <= length - offset && std::memcmp(bytes + offset, text, textLength) == 0;
}

bool FileHead::HasBehindTags(const char* text, size_t textLength) const
{
    if (tagEnd + textLength <= length)
        return Has(static_cast<size_t>(tagEnd), text, textLength);
    std::vector<char> found(textLength);
    // A short read counts as no match.
    return source.ReadAt(tagEnd, found.data(), textLength) == textLength &&
           std::memcmp(found.data(), text, textLength) == 0;
}
