/*
 * Walks sibling chunks by reading one 8-byte header at a time; First, Next and Enter all end in
 * ReadHeader, which applies the bounds, the identifier check and the chunk budget. The caller's
 * Chunk carries the position between steps, so Next and Enter work from whatever start and size it
 * holds then.
 */
#include "formats/riff/ChunkWalker.h"

#include <cstring>

#include "formats/io/BlockReader.h"
#include "formats/io/ByteOrder.h"

bool ChunkWalker::Chunk::Is(const char* code) const
{
    return std::memcmp(id, code, 4) == 0;
}

ChunkWalker::ChunkWalker(BlockReader& input, uint64_t fileLength, const Rules& walkRules, uint64_t parentEnd)
    : reader(input), rules(walkRules), end(parentEnd < fileLength ? parentEnd : fileLength), count(0)
{
}

bool ChunkWalker::IsChunkId(const unsigned char* id)
{
    for (int i = 0; i < 4; ++i)
    {
        if (id[i] < 0x20 || id[i] > 0x7E)
            return false;
    }
    return true;
}

bool ChunkWalker::HoldsChunkId(uint64_t position)
{
    unsigned char id[4];
    return reader.Seek(position) && reader.Read(id, sizeof id) == sizeof id && IsChunkId(id);
}

bool ChunkWalker::ReadHeader(uint64_t position, Chunk& chunk)
{
    if (rules.maxChunks != 0 && count >= rules.maxChunks)
        return false;
    unsigned char header[8];
    // Testing position against end first keeps the subtraction from wrapping. Chunk is written
    // only once every check has passed, so a failed step leaves it at the last good chunk.
    if (position > end || end - position < sizeof header || !reader.Seek(position) ||
        reader.Read(header, sizeof header) != sizeof header)
        return false;
    if (rules.idsChecked && !IsChunkId(header))
        return false;
    // Only accepted headers count, which keeps Index on the chunk last returned.
    ++count;
    std::memcpy(chunk.id, header, 4);
    chunk.start = position + sizeof header;
    chunk.size = rules.order == Order::Big ? ByteOrder::Be32(header + 4) : ByteOrder::Le32(header + 4);
    return true;
}

bool ChunkWalker::First(uint64_t position, Chunk& chunk)
{
    return ReadHeader(position, chunk);
}

bool ChunkWalker::Next(Chunk& chunk)
{
    // A chunk that claims more than its parent holds ends the walk: the file
    // was cut inside it, or its size is damaged.
    if (chunk.start > end || chunk.size > end - chunk.start)
        return false;
    uint64_t next = chunk.start + chunk.size;
    if ((chunk.size & 1) != 0)
    {
        // Data of size 5 at 20 ends at 25, so the next header is at 26 if padded, at 25 if not.
        // The probes move the reader, which does no harm because ReadHeader seeks again.
        bool padded = true;
        if (rules.pad == Pad::PreferPadded)
            padded = HoldsChunkId(next + 1) || !HoldsChunkId(next);
        else if (rules.pad == Pad::PreferUnpadded)
            padded = !HoldsChunkId(next);
        if (padded)
            ++next;
    }
    return ReadHeader(next, chunk);
}

bool ChunkWalker::Enter(Chunk& chunk)
{
    return ReadHeader(chunk.start + 4, chunk);
}

uint64_t ChunkWalker::Present(const Chunk& chunk) const
{
    // This also keeps the subtraction below from wrapping when a header ends exactly at, or a
    // changed start lies past, the end.
    if (chunk.start >= end)
        return 0;
    return chunk.size < end - chunk.start ? chunk.size : end - chunk.start;
}
