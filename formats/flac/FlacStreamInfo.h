#ifndef VIMETRA_FORMATS_FLAC_FLACSTREAMINFO_H
#define VIMETRA_FORMATS_FLAC_FLACSTREAMINFO_H

#include <cstdint>

class ByteSource;

// The STREAMINFO block of a native FLAC stream ("fLaC", then metadata
// blocks, then audio frames), and where the audio frames start. Read with
// libFLAC's metadata interface through callbacks on the open file: padding
// is stepped over by seeking, the audio frames are never read, and the
// bytes that other blocks (pictures, tags) may take in memory are capped.
struct FlacStreamInfo
{
    uint32_t sampleRate = 0;    // Hz
    uint32_t channels = 0;
    uint32_t bitsPerSample = 0;
    uint64_t totalSamples = 0;  // per channel; 0 when the encoder did not know
    // Offset in the file of the first audio frame; 0 when the metadata
    // blocks after STREAMINFO could not all be read (a cut or damaged file).
    uint64_t audioStart = 0;

    // Reads the stream that starts at offset start ("fLaC") of a file of
    // fileLength bytes. False when there is no readable STREAMINFO.
    bool Read(ByteSource& file, uint64_t start, uint64_t fileLength);
};

#endif
