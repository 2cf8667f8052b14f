#ifndef VIMETRA_FORMATS_ISOM_ESDESCRIPTOR_H
#define VIMETRA_FORMATS_ISOM_ESDESCRIPTOR_H

#include <cstddef>
#include <cstdint>

#include "formats/codecs/Mpeg4AudioConfig.h"

// The MPEG-4 elementary stream descriptor that an ISO file keeps in its
// "esds" box (ISO/IEC 14496-1): ES_Descriptor (tag 3), holding a
// DecoderConfigDescriptor (tag 4), holding the decoder specific info (tag 5).
struct EsDescriptor
{
    uint8_t objectType = 0;   // objectTypeIndication: 0x40 MPEG-4 audio, 0x6B MPEG-1 audio...
    uint32_t maxBitrate = 0;  // bit/s
    uint32_t avgBitrate = 0;  // bit/s, 0 for variable
    size_t specificSize = 0;  // bytes of decoder specific info kept
    unsigned char specific[64] = {};

    // Parses the box payload after its version and flags. False when the
    // descriptors are cut short or have no decoder config.
    bool Parse(const unsigned char* data, size_t size);
};

#endif
