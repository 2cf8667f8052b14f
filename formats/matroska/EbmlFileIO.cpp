/*
 * Serves libebml's reads and seeks from one position kept here. A read is cut to the budget and to
 * the bytes left in the file, fetched in blocks, then advances the position and spends the budget.
 * A seek moves the position alone, so it costs no budget.
 */
#include "formats/matroska/EbmlFileIO.h"

#include <limits>

EbmlFileIO::EbmlFileIO(ByteSource& file, uint64_t fileLength)
    : reader(file, 0, fileLength), length(fileLength), position(0), budget(std::numeric_limits<uint64_t>::max())
{
}

::uint32 EbmlFileIO::read(void* buffer, size_t size)
{
    unsigned char* out = static_cast<unsigned char*>(buffer);
    uint64_t wanted = size;
    if (wanted > budget)
        wanted = budget;
    // Tested first, since a seek may leave position past length and the subtraction below would
    // then wrap.
    if (position >= length)
        return 0;
    if (wanted > length - position)
        wanted = length - position;
    // libebml counts in 32 bits.
    if (wanted > std::numeric_limits<::uint32>::max())
        wanted = std::numeric_limits<::uint32>::max();
    uint64_t done = 0;
    while (done < wanted)
    {
        const uint64_t left = wanted - done;
        const size_t count = left < BlockReader::BlockSize ? static_cast<size_t>(left) : BlockReader::BlockSize;
        if (!reader.Seek(position))
            break;
        const size_t got = reader.Read(out + done, count);
        if (got == 0)
            break;
        done += got;
        position += got;
    }
    // Only bytes delivered are charged, so a short read spends less.
    budget -= done;
    return static_cast<::uint32>(done);
}

void EbmlFileIO::setFilePointer(::int64 offset, libebml::seek_mode mode)
{
    // A target before the start stays at the start; one past the end is
    // kept, and reads there give nothing.
    uint64_t base = 0;
    if (mode == libebml::seek_current)
        base = position;
    else if (mode == libebml::seek_end)
        base = length;
    if (offset < 0)
    {
        // Negating the lowest int64 would overflow, so one is added before and again after: -5
        // gives 4, then 5.
        const uint64_t back = static_cast<uint64_t>(-(offset + 1)) + 1;
        position = back > base ? 0 : base - back;
    }
    else
    {
        const uint64_t forward = static_cast<uint64_t>(offset);
        position = forward > std::numeric_limits<uint64_t>::max() - base ? std::numeric_limits<uint64_t>::max()
                                                                         : base + forward;
    }
}

size_t EbmlFileIO::write(const void*, size_t)
{
    return 0;
}
