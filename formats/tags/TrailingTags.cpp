/*
 * Measures the tags that close the range from start to end. Size looks for an ID3v1 tag first and
 * then for an APE footer directly in front of it, and adds up the lengths of what it finds.
 */
#include "formats/tags/TrailingTags.h"

#include "formats/io/ByteSource.h"
#include "formats/tags/ApeTag.h"
#include "formats/tags/Id3v1Tag.h"

bool TrailingTags::HasId3v1(ByteSource& source, uint64_t start, uint64_t end)
{
    Id3v1Tag tag;
    return end >= start && end - start >= kId3v1Size && tag.Read(source, end);
}

uint64_t TrailingTags::Size(ByteSource& source, uint64_t start, uint64_t end)
{
    if (end < start)
        return 0;
    uint64_t size = HasId3v1(source, start, end) ? kId3v1Size : 0;
    const uint64_t apeEnd = end - size;
    unsigned char footer[kApeFooterSize];
    ApeTag ape;
    if (apeEnd - start < kApeFooterSize ||
        source.ReadAt(apeEnd - kApeFooterSize, footer, sizeof footer) != sizeof footer ||
        !ape.ParseFooter(footer, sizeof footer))
        return size;
    // The size counts the items and the footer, not the header.
    const uint64_t withHeader = uint64_t(ape.size) + (ape.HasHeader() ? kApeFooterSize : 0);
    // An APE tag that claims to begin before start is not counted, which keeps the result within
    // the range.
    if (withHeader > apeEnd - start)
        return size;
    return size + withHeader;
}
