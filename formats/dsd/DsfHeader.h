#ifndef VIMETRA_FORMATS_DSD_DSFHEADER_H
#define VIMETRA_FORMATS_DSD_DSFHEADER_H

#include <cstddef>
#include <cstdint>

// The first two chunks of a DSF file, little-endian, each an ID and a
// 64-bit size that counts its 12-byte head:
//   0  "DSD ", size 28, total file size 64, offset of the metadata chunk 64
//      (at 20: an ID3v2 tag, 0 when there is none)
//  28  "fmt ", size 52, format version 32, format ID 32 (0: DSD raw),
//      channel type 32, channel count 32, sampling frequency 32 (Hz, one
//      bit per sample), bits per sample 32 (1: LSB first, 8: MSB first),
//      sample count 64 (per channel), block size per channel 32, reserved 32
// The "data" chunk follows; it is not needed.
struct DsfHeader
{
    static constexpr size_t kSize = 80;

    uint64_t fileSize = 0;  // the "DSD " chunk's total file size
    uint32_t formatId = 0;
    uint32_t channels = 0;
    uint32_t sampleRate = 0;
    uint64_t samples = 0;
    uint64_t metadata = 0;  // offset of the ID3v2 tag; 0: none

    // Fills the fields; false when the bytes are too few or the chunks are
    // not "DSD " and "fmt " where they belong.
    bool Parse(const unsigned char* bytes, size_t size);
};

#endif
