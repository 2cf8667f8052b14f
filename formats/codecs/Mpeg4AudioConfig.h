#ifndef VIMETRA_FORMATS_CODECS_MPEG4AUDIOCONFIG_H
#define VIMETRA_FORMATS_CODECS_MPEG4AUDIOCONFIG_H

#include <cstddef>
#include <cstdint>

// The first fields of an MPEG-4 AudioSpecificConfig (ISO/IEC 14496-3 1.6.2.1),
// as the decoder specific info of AAC carries it (ISO files' esds, FLV's
// AAC sequence header).
struct Mpeg4AudioConfig
{
    uint32_t objectType = 0;  // 2 AAC LC, 5 SBR (HE-AAC), 29 PS (HE-AAC v2)...
    uint32_t sampleRate = 0;  // the rate of the output: the SBR rate when SBR is signalled
    uint16_t channels = 0;    // 0: given by a program config element, not here

    // False when the bits are cut short or hold a reserved rate index.
    bool Parse(const unsigned char* data, size_t size);

    const char* ProfileName() const { return ProfileName(objectType); }
    // "AAC Main", "AAC LC", "AAC SSR", "AAC LTP", "HE-AAC", "HE-AACv2", and
    // "AAC" for the other audio object types.
    static const char* ProfileName(uint32_t objectType);
};

#endif
