#ifndef VIMETRA_FORMATS_CODECS_LOASFRAME_H
#define VIMETRA_FORMATS_CODECS_LOASFRAME_H

#include <cstddef>
#include <cstdint>

#include "formats/codecs/Mpeg4AudioConfig.h"

// One frame of AAC in LATM inside LOAS (ISO/IEC 14496-3 1.7): the 11-bit
// sync word 0x2B7, a 13-bit length, then the AudioMuxElement, whose
// StreamMuxConfig (when the frame carries one) holds the AudioSpecificConfig
// of the first program and layer.
struct LoasFrame
{
    static constexpr size_t kHeaderSize = 3;

    uint32_t frameSize = 0;     // bytes, the 3-byte header included
    bool hasConfig = false;     // the frame carries a StreamMuxConfig that reads
    Mpeg4AudioConfig config;
    uint32_t subFrames = 1;     // AAC frames of 1024 samples in this one

    // False without the sync word; a config that cannot be read leaves
    // hasConfig false.
    bool Parse(const unsigned char* bytes, size_t size);
};

#endif
