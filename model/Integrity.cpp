#include "model/Integrity.h"

#include <cstdint>

void Integrity::MarkCut(uint64_t missing)
{
    cut = true;
    // The largest shortfall any structure declares is what the file lacks.
    if (missing > bytesMissing)
        bytesMissing = missing;
}

void Integrity::MarkDamaged(uint64_t skipped)
{
    damaged = true;
    // Skipped ranges are disjoint: they add up.
    bytesSkipped = skipped > UINT64_MAX - bytesSkipped ? UINT64_MAX : bytesSkipped + skipped;
}

void Integrity::MarkJunkAfter(uint64_t bytes)
{
    junkAfter = true;
    if (bytes > bytesAfter)
        bytesAfter = bytes;
}
