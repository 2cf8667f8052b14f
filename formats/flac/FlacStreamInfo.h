#ifndef VIMETRA_FORMATS_FLAC_FLACSTREAMINFO_H
#define VIMETRA_FORMATS_FLAC_FLACSTREAMINFO_H

#include <cstdint>

#include "formats/flac/FlacStreamInfoBlock.h"

class ByteSource;

// The STREAMINFO block of a native FLAC stream ("fLaC", then metadata
// blocks, then audio frames), and where the audio frames start. The chain
// of blocks is walked with libFLAC's metadata interface through callbacks
// on the open file: padding is stepped over by seeking, the audio frames
// are never read, and the bytes that other blocks (pictures, tags) may take
// in memory are capped. The fields come from the block's bytes.
struct FlacStreamInfo : FlacStreamInfoBlock
{
    // Offset in the file of the first audio frame; 0 when the metadata
    // blocks after STREAMINFO could not all be read (a cut or damaged file).
    uint64_t audioStart = 0;

    // Reads the stream that starts at offset start ("fLaC") of a file of
    // fileLength bytes. False when there is no readable STREAMINFO.
    bool Read(ByteSource& file, uint64_t start, uint64_t fileLength);
};

#endif
