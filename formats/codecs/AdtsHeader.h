#ifndef VIMETRA_FORMATS_CODECS_ADTSHEADER_H
#define VIMETRA_FORMATS_CODECS_ADTSHEADER_H

#include <cstddef>
#include <cstdint>

// The header of one ADTS frame of AAC (ISO/IEC 13818-7 6.2, 14496-3
// 1.A.2.2): a 12-bit sync word 0xFFF, 7 bytes, 9 with a CRC. The frame
// length counts the header.
struct AdtsHeader
{
    static const size_t kSize = 7;  // bytes Parse needs

    bool mpeg2 = false;                // ID: 1 for MPEG-2 AAC, 0 for MPEG-4
    bool protectionAbsent = true;      // no CRC behind the fixed 7 bytes
    uint8_t profile = 0;               // the audio object type less one: 0 Main, 1 LC, 2 SSR, 3 LTP
    uint8_t sampleRateIndex = 0;       // 0 to 12
    uint8_t channelConfiguration = 0;  // 0: a program config element in the frame says
    uint16_t frameLength = 0;          // bytes, header included
    uint16_t bufferFullness = 0;       // 0x7FF: variable bitrate
    uint8_t rawBlocks = 1;             // raw data blocks in the frame, 1 to 4

    // False without the sync word, with the layer bits set, a reserved rate
    // index, or a frame length shorter than the header.
    bool Parse(const unsigned char* bytes, size_t size);

    uint32_t SampleRate() const { return SampleRateOfIndex(sampleRateIndex); }
    // 0 for configuration 0 (the channels are in the frame).
    uint16_t Channels() const;
    // 1024 samples per raw data block.
    uint32_t SamplesPerFrame() const { return 1024u * rawBlocks; }
    size_t HeaderLength() const { return protectionAbsent ? 7 : 9; }
    // "AAC Main", "AAC LC", "AAC SSR", "AAC LTP".
    const char* ProfileName() const;
    // Whether other belongs to the same stream: the fields that the fixed
    // header keeps for the whole stream are equal.
    bool SameStream(const AdtsHeader& other) const;

    // The MPEG-4 sampling frequency index (as ADTS headers and
    // AudioSpecificConfig store it) in Hz; 0 for 13 and above.
    static uint32_t SampleRateOfIndex(unsigned index);
};

#endif
