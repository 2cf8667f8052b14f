/*
 * Checks the length and both chunk IDs before it writes, so a failed Parse leaves the fields
 * untouched.
 */
#include "formats/dsd/DsfHeader.h"

#include <cstring>

#include "formats/io/ByteOrder.h"

bool DsfHeader::Parse(const unsigned char* bytes, size_t size)
{
    // Tested first: the IDs and fields are read at fixed offsets below 80.
    if (size < kSize || std::memcmp(bytes, "DSD ", 4) != 0 || std::memcmp(bytes + 28, "fmt ", 4) != 0)
        return false;
    fileSize = ByteOrder::Le64(bytes + 12);
    formatId = ByteOrder::Le32(bytes + 44);
    channels = ByteOrder::Le32(bytes + 52);
    sampleRate = ByteOrder::Le32(bytes + 56);
    samples = ByteOrder::Le64(bytes + 64);
    metadata = ByteOrder::Le64(bytes + 20);
    return true;
}
