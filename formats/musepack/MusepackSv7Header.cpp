/*
 * Unpacks the fixed header and works out the playable sample count from it.
 */
#include "formats/musepack/MusepackSv7Header.h"

#include <cstring>

#include "formats/io/ByteOrder.h"

namespace
{
const uint32_t kRates[4] = {44100, 48000, 37800, 32000};
}

bool MusepackSv7Header::Parse(const unsigned char* bytes, size_t size)
{
    if (size < kSize || std::memcmp(bytes, "MP+", 3) != 0 || (bytes[3] & 0x0F) != 7)
        return false;
    frames = ByteOrder::Le32(bytes + 4);
    sampleRate = kRates[ByteOrder::Le32(bytes + 8) >> 16 & 3];
    const uint32_t gap = ByteOrder::Le32(bytes + 20);
    gapless = (gap >> 31) != 0;
    lastFrameSamples = gap >> 20 & 0x7FF;
    if (lastFrameSamples == 0)
        lastFrameSamples = kFrameSamples;
    // Eleven bits reach 2047; the bound keeps the subtraction in Samples from wrapping.
    return lastFrameSamples <= kFrameSamples;
}

uint64_t MusepackSv7Header::Samples() const
{
    const uint64_t all = static_cast<uint64_t>(frames) * kFrameSamples;
    // Ten gapless frames with 1000 samples in the last give 11520 - 152 = 11368.
    const uint64_t unused = gapless ? kFrameSamples - lastFrameSamples : kDecoderDelay;
    return all > unused ? all - unused : 0;
}
