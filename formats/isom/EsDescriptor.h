#ifndef VIMETRA_FORMATS_ISOM_ESDESCRIPTOR_H
#define VIMETRA_FORMATS_ISOM_ESDESCRIPTOR_H

#include <cstddef>
#include <cstdint>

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

// The first fields of an MPEG-4 AudioSpecificConfig (ISO/IEC 14496-3 1.6.2.1),
// as the decoder specific info of AAC carries it.
struct AudioSpecificConfig
{
    uint32_t objectType = 0;  // 2 AAC LC, 5 SBR (HE-AAC), 29 PS (HE-AAC v2)...
    uint32_t sampleRate = 0;  // the rate of the output: the SBR rate when SBR is signalled
    uint16_t channels = 0;    // 0: given by a program config element, not here

    // False when the bits are cut short or hold a reserved rate index.
    bool Parse(const unsigned char* data, size_t size);
};

#endif
