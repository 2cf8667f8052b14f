#ifndef VIMETRA_FORMATS_WAVPACK_WAVPACKSTREAM_H
#define VIMETRA_FORMATS_WAVPACK_WAVPACKSTREAM_H

#include <cstdint>

class ByteSource;

// What the blocks of a WavPack file say of its stream. A block is "wvpk",
// a 32-bit size of what follows it, a 16-bit version (0x402 to 0x410), the
// high bytes of the block index and total samples, the low 32 bits of the
// total samples (per channel; all ones when unknown) and of the block
// index, the samples of the block, 32 bits of flags (bytes per sample,
// mono, hybrid, float, a sample rate index of which 15 means "see the
// metadata") and a CRC; then metadata sub-blocks, among them the sample
// rate (0x27) and the channel count and mask (0x0D) where the flags cannot
// tell them. libwavpack reads them through callbacks on the source: the
// first block that holds samples (blocks stay under 1 MiB) and the one
// after it, and the file's last block only when the first gives no total.
struct WavPackStream
{
    uint64_t samples = 0;     // per channel; 0 when unknown
    double sampleRate = 0.0;  // of the samples counted, Hz: DSD bytes for DSD
    uint32_t nativeRate = 0;  // Hz as the file states it: DSD bits for DSD
    uint32_t channels = 0;
    bool hybrid = false;      // lossy, unless a correction file (.wvc) is at hand

    // Reads the stream that starts at offset start of a file of length
    // bytes. False when libwavpack finds no block it can open.
    bool Read(ByteSource& source, uint64_t start, uint64_t length);
};

#endif
