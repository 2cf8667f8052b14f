#ifndef VIMETRA_FORMATS_DSD_DSDIFFPROPERTIES_H
#define VIMETRA_FORMATS_DSD_DSDIFFPROPERTIES_H

#include <cstddef>
#include <cstdint>

// The body of the "PROP" chunk of a DSDIFF file: "SND ", then chunks of a
// 4-character ID and a 64-bit big-endian size, padded to even lengths:
//   "FS  "  sample rate, 32-bit (Hz, one bit per sample)
//   "CHNL"  channel count, 16-bit, then one 4-character ID per channel
//   "CMPR"  compression type, 4 characters ("DSD " plain, "DST " for
//           Direct Stream Transfer), then a counted name
// (and others: "ABSS", "LSCO", ...).
struct DsdiffProperties
{
    uint32_t sampleRate = 0;
    uint16_t channels = 0;
    char compression[5] = {'D', 'S', 'D', ' ', '\0'};

    // Fills what the chunks hold; false when the body is not "SND " or
    // lacks the rate or the channels.
    bool Parse(const unsigned char* bytes, size_t size);
    bool IsDst() const;
};

#endif
