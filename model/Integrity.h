#ifndef VIMETRA_MODEL_INTEGRITY_H
#define VIMETRA_MODEL_INTEGRITY_H

#include <cstdint>

// Whether the values of a record come from a whole file. A file may be cut
// (it ends before what its headers declare), damaged (bytes that had to be
// skipped to find the structure again: bad checksums, junk), followed by
// bytes that are plainly no media (zeros, no sync: not counted in any
// bitrate), hold no usable stream although its signature is known, and its
// analysis may have been interrupted (stopped by the user): each is kept,
// with the bytes concerned where they are known.
class Integrity
{
public:
    // missing: the bytes declared beyond the end of the file, 0 when unknown.
    void MarkCut(uint64_t missing);
    // The durations of a cut file are those its headers declare for the
    // whole, not those of the part present.
    void MarkDurationsFromHeaders() { durationsFromHeaders = true; }
    bool DurationsFromHeaders() const { return durationsFromHeaders; }
    // skipped: the bytes passed over, 0 when unknown.
    void MarkDamaged(uint64_t skipped);
    void MarkInterrupted() { interrupted = true; }
    // bytes: how many follow the media, 0 when unknown.
    void MarkJunkAfter(uint64_t bytes);
    void MarkNoStream() { noStream = true; }

    bool IsWhole() const { return !cut && !damaged && !interrupted && !junkAfter && !noStream; }
    bool IsCut() const { return cut; }
    bool IsDamaged() const { return damaged; }
    bool IsInterrupted() const { return interrupted; }
    bool HasJunkAfter() const { return junkAfter; }
    bool HasNoStream() const { return noStream; }
    uint64_t BytesAfter() const { return bytesAfter; }
    uint64_t BytesMissing() const { return bytesMissing; }
    uint64_t BytesSkipped() const { return bytesSkipped; }

private:
    bool cut = false;
    bool damaged = false;
    bool interrupted = false;
    bool junkAfter = false;
    bool noStream = false;
    bool durationsFromHeaders = false;
    uint64_t bytesMissing = 0;
    uint64_t bytesSkipped = 0;
    uint64_t bytesAfter = 0;
};

#endif
