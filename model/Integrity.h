#ifndef VIMETRA_MODEL_INTEGRITY_H
#define VIMETRA_MODEL_INTEGRITY_H

#include <cstdint>

// Whether the values of a record come from a whole file. A file may be cut
// (it ends before what its headers declare), damaged (bytes that had to be
// skipped to find the structure again: bad checksums, junk), and its
// analysis interrupted (stopped by the user): each is kept, with the bytes
// concerned where they are known.
class Integrity
{
public:
    // missing: the bytes declared beyond the end of the file, 0 when unknown.
    void MarkCut(uint64_t missing);
    // skipped: the bytes passed over, 0 when unknown.
    void MarkDamaged(uint64_t skipped);
    void MarkInterrupted() { interrupted = true; }

    bool IsWhole() const { return !cut && !damaged && !interrupted; }
    bool IsCut() const { return cut; }
    bool IsDamaged() const { return damaged; }
    bool IsInterrupted() const { return interrupted; }
    uint64_t BytesMissing() const { return bytesMissing; }
    uint64_t BytesSkipped() const { return bytesSkipped; }

private:
    bool cut = false;
    bool damaged = false;
    bool interrupted = false;
    uint64_t bytesMissing = 0;
    uint64_t bytesSkipped = 0;
};

#endif
