/*
 * Turns byte positions in the file into checked box ranges. ReadHeader decodes one header through
 * Read, which holds each request inside both the given limit and the file, and FindChild repeats
 * ReadHeader from each box's end to the next. The headers counter is never reset, so nested and
 * later walks on one reader spend the same budget.
 */
#include "formats/isom/IsoBoxReader.h"

#include <cstring>

#include "formats/io/ByteOrder.h"

bool IsoBox::Is(const char* code) const
{
    return std::memcmp(type, code, 4) == 0;
}

IsoBoxReader::IsoBoxReader(ByteSource& file, uint64_t fileLength)
    : file(file), reader(file, 0, fileLength), length(fileLength), declared(fileLength), headers(0)
{
}

size_t IsoBoxReader::Read(uint64_t position, uint64_t limit, void* buffer, size_t count)
{
    // Zeroed before the early returns, so a caller that parses a fixed layout without checking the
    // count sees zeros, not stale bytes.
    std::memset(buffer, 0, count);
    if (limit > length)
        limit = length;
    if (position >= limit || count > BlockReader::BlockSize)
        return 0;
    if (limit - position < count)
        count = static_cast<size_t>(limit - position);
    if (!reader.Seek(position))
        return 0;
    return reader.Read(buffer, count);
}

bool IsoBoxReader::ReadHeader(uint64_t position, uint64_t parentEnd, IsoBox& box)
{
    if (headers >= kHeaderBudget)
        return false;
    ++headers;
    if (parentEnd > length)
        parentEnd = length;
    // size(4) type(4) [largesize(8)] [usertype(16)]
    unsigned char bytes[16];
    // Sixteen bytes bring a largesize in the same read; eight are enough, since the last box of a
    // parent may be just its header.
    if (position > parentEnd || parentEnd - position < 8 || Read(position, parentEnd, bytes, 16) < 8)
        return false;
    std::memcpy(box.type, bytes + 4, 4);
    box.type[4] = '\0';
    box.start = position;
    box.cut = false;
    uint64_t headerSize = 8;
    uint64_t size = ByteOrder::Be32(bytes);
    if (size == 1)
    {
        if (parentEnd - position < 16)
            return false;
        size = ByteOrder::Be64(bytes + 8);
        headerSize = 16;
    }
    if (box.Is("uuid"))
        headerSize += 16;
    const uint64_t room = parentEnd - position;
    if (size == 0)
        size = room;
    if (size < headerSize || headerSize > room)
        return false;
    if (size > room)
    {
        // Only the last top-level box of a file cut short may run past the end.
        if (parentEnd != length)
            return false;
        // A box at 600 of a 1000-byte file that declares 900 has room 400: declared becomes 1000 +
        // 500 = 1500 and size 400.
        if (size - room > declared - length)
            declared = length + (size - room);
        size = room;
        box.cut = true;
    }
    box.dataStart = position + headerSize;
    box.end = position + size;
    return true;
}

bool IsoBoxReader::FindChild(const IsoBox& parent, const char* type, IsoBox& child)
{
    uint64_t position = parent.dataStart;
    while (ReadHeader(position, parent.end, child))
    {
        if (child.Is(type))
            return true;
        position = child.end;
    }
    return false;
}
