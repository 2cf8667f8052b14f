#ifndef VIMETRA_FORMATS_ISOM_ISOBOXREADER_H
#define VIMETRA_FORMATS_ISOM_ISOBOXREADER_H

#include <cstddef>
#include <cstdint>

#include "formats/io/BlockReader.h"
#include "formats/io/ByteSource.h"

// One box of an ISO base media file (MP4, QuickTime, 3GP): where its header
// starts, where its payload starts and where it ends. Positions are 64-bit.
struct IsoBox
{
    char type[5];        // four characters and a terminator
    uint64_t start;      // first byte of the header
    uint64_t dataStart;  // first byte after the header (and a uuid's 16-byte type)
    uint64_t end;        // one past the last byte, never beyond the parent
    bool cut;            // the file ends before the size that the box declares

    uint64_t DataSize() const { return end - dataStart; }
    bool Is(const char* code) const;
};

// Reads box headers and small box payloads through the file object, one
// block at a time. Every box is checked against its parent: a header that
// does not fit, a size below the header's own size or a size that runs past
// the parent is refused, so a walk can only move forward and always ends
// inside the file. The reader also keeps a budget of box headers per file,
// so that a file made of millions of tiny boxes costs a bounded time.
class IsoBoxReader
{
public:
    IsoBoxReader(ByteSource& file, uint64_t fileLength);

    uint64_t FileLength() const { return length; }
    // The length that the boxes read so far declare: past the file's end
    // when a box runs past it, the file being cut.
    uint64_t DeclaredLength() const { return declared; }

    // Reads the header of the box at position inside a parent that ends at
    // parentEnd. Size 0 means "to the end of the parent"; size 1 a 64-bit
    // size after the type. A top-level box (parentEnd the file length) that
    // claims more than the file holds is cut at the end of the file, as a
    // file cut short has it; inside a parent that is an error.
    bool ReadHeader(uint64_t position, uint64_t parentEnd, IsoBox& box);

    // Reads up to count bytes (at most BlockReader::BlockSize) at position but
    // never past limit; the rest of the buffer is zeroed. Returns the number
    // of bytes read.
    size_t Read(uint64_t position, uint64_t limit, void* buffer, size_t count);

    // Finds the first child of parent with the given type; false when there
    // is none or the walk meets a damaged header first.
    bool FindChild(const IsoBox& parent, const char* type, IsoBox& child);

    // True once the budget of box headers is spent: a walk that ended then
    // did not reach the end of what it walked.
    bool Exhausted() const { return headers >= kHeaderBudget; }
    static const uint32_t kHeaderBudget = 200000;

    // Asks the source for the whole box in one request: its children are
    // read next.
    void Prefetch(const IsoBox& box) { file.Prefetch(box.start, box.end - box.start); }

private:
    ByteSource& file;
    BlockReader reader;
    const uint64_t length;
    uint64_t declared;
    uint32_t headers;
};

#endif
