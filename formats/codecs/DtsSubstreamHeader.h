#ifndef VIMETRA_FORMATS_CODECS_DTSSUBSTREAMHEADER_H
#define VIMETRA_FORMATS_CODECS_DTSSUBSTREAMHEADER_H

#include <cstddef>
#include <cstdint>

// The header of a DTS-HD extension substream (ETSI TS 102 114 7.4): the
// sync word 0x64582025, which follows the core frame in DTS-HD streams
// (High Resolution, Master Audio), and the substream's size. The assets
// inside are not read.
struct DtsSubstreamHeader
{
    static const size_t kSize = 10;  // bytes Parse needs

    uint8_t index = 0;        // nExtSSIndex, 0 to 3
    uint32_t headerSize = 0;  // bytes
    uint32_t frameSize = 0;   // bytes of the whole substream, header included

    // False without the sync word or with a size below the header's.
    bool Parse(const unsigned char* bytes, size_t size);
};

#endif
