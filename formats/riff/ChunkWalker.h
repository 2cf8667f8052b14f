#ifndef VIMETRA_FORMATS_RIFF_CHUNKWALKER_H
#define VIMETRA_FORMATS_RIFF_CHUNKWALKER_H

#include <cstddef>
#include <cstdint>

class BlockReader;

// Steps from chunk to chunk through a RIFF, RF64 or IFF file: a 4-byte
// identifier and a 32-bit size (little-endian in RIFF and RF64, big-endian
// in IFF and AIFF), then that many bytes of data, then a pad byte when the
// size is odd. Only the headers are read; the caller reads whatever data it
// needs right after a header has been read. Every position is 64-bit and
// every step moves forward by at least the 8 bytes of a header, so a walk
// ends within its parent, however damaged the sizes.
class ChunkWalker
{
public:
    enum class Order
    {
        Little,  // RIFF, RF64, BW64
        Big      // IFF, AIFF
    };

    // Where the chunk behind one of odd size starts. Writers ought to add
    // the pad byte; some do not.
    enum class Pad
    {
        // Always behind the pad byte.
        Always,
        // Behind the pad byte, unless only the position right behind the
        // data holds a chunk identifier.
        PreferPadded,
        // Right behind the data when a chunk identifier stands there, else
        // behind the pad byte.
        PreferUnpadded
    };

    struct Rules
    {
        Order order;
        Pad pad;
        bool idsChecked;   // a header whose identifier is not printable ASCII ends the walk
        size_t maxChunks;  // headers read at most; 0 for no limit
    };

    struct Chunk
    {
        char id[4];
        uint64_t start;  // the first byte of the data, behind the header
        // The data's length: the header's size field, which the caller may
        // replace before the next step (RF64's sizes in "ds64").
        uint64_t size;

        bool Is(const char* code) const;
    };

    // A walk within the first fileLength bytes read through reader, and
    // within parentEnd where the chunks walked lie inside a list.
    ChunkWalker(BlockReader& reader, uint64_t fileLength, const Rules& rules, uint64_t parentEnd = UINT64_MAX);

    // Reads the header at position into chunk. False when no whole header
    // lies there within the parent, the identifier is refused or the budget
    // of chunks is spent.
    bool First(uint64_t position, Chunk& chunk);
    // Reads the header of the chunk behind chunk into it. False as for
    // First, and when chunk's data reaches past the end of the parent.
    bool Next(Chunk& chunk);
    // Reads the header of the first chunk inside the list chunk, behind
    // its 4-byte list type, into it. False as for First.
    bool Enter(Chunk& chunk);

    // How many of chunk's data bytes lie within the parent.
    uint64_t Present(const Chunk& chunk) const;
    // The number of the chunk last read, from 0.
    size_t Index() const { return count - 1; }

    // Four printable ASCII characters, spaces included.
    static bool IsChunkId(const unsigned char* id);

private:
    bool ReadHeader(uint64_t position, Chunk& chunk);
    bool HoldsChunkId(uint64_t position);

    BlockReader& reader;
    const Rules rules;
    const uint64_t end;  // of the parent, at most the end of the file
    size_t count;        // headers read
};

#endif
