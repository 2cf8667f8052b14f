/*
 * Reads objects in two steps over one BlockReader: ReadObject checks an object's header against a
 * limit, then ReadData fetches the start of its data. ReadData relies on that check, since
 * DataSize() would wrap for a size below 24, so it must only get objects for which ReadObject
 * returned true.
 */
#include "formats/asf/AsfObjectReader.h"

#include "formats/io/ByteOrder.h"

AsfObjectReader::AsfObjectReader(ByteSource& file, uint64_t fileLength) : reader(file, 0, fileLength), length(fileLength)
{
}

bool AsfObjectReader::ReadAt(uint64_t position, unsigned char* buffer, size_t count)
{
    if (!reader.Seek(position))
        return false;
    while (count > 0)
    {
        const size_t step = count < BlockReader::BlockSize ? count : BlockReader::BlockSize;
        if (reader.Read(buffer, step) != step)
            return false;
        buffer += step;
        count -= step;
    }
    return true;
}

bool AsfObjectReader::ReadObject(uint64_t position, uint64_t limit, AsfObject& object)
{
    // position is compared with limit before the subtraction, which would otherwise wrap.
    if (limit > length || position > limit || limit - position < AsfObject::kHeaderSize)
        return false;
    unsigned char header[AsfObject::kHeaderSize];
    if (!ReadAt(position, header, sizeof header))
        return false;
    object.guid = AsfGuid::Read(header);
    object.start = position;
    object.size = ByteOrder::Le64(header + AsfGuid::kSize);
    // The object is filled in even when this gives false.
    return object.size >= AsfObject::kHeaderSize && object.size <= limit - position;
}

bool AsfObjectReader::ReadData(const AsfObject& object, size_t maxBytes, std::vector<unsigned char>& data)
{
    const uint64_t size = object.DataSize();
    // The sizes are compared in 64 bits before narrowing, so the cast cannot cut off a large one.
    data.assign(size < maxBytes ? static_cast<size_t>(size) : maxBytes, 0);
    return data.empty() || ReadAt(object.DataStart(), data.data(), data.size());
}
