/*
 * Serves reads by copying from the held string, counting even those that give nothing.
 */
#include "formats/io/MemorySource.h"

#include <cstring>

size_t MemorySource::ReadAt(uint64_t offset, void* buffer, size_t length)
{
    ++requests;
    if (offset >= bytes.size())
        return 0;
    const size_t available = bytes.size() - static_cast<size_t>(offset);
    // Of 10 bytes, 8 asked for at offset 6 give 4.
    const size_t got = length < available ? length : available;
    std::memcpy(buffer, bytes.data() + offset, got);
    return got;
}
