#ifndef VIMETRA_FORMATS_FLV_FLVAUDIOTAG_H
#define VIMETRA_FORMATS_FLV_FLVAUDIOTAG_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "formats/codecs/Mpeg4AudioConfig.h"
#include "formats/mpeg/MpegFrameHeader.h"

// The first bytes of an FLV audio tag's data: SoundFormat (4 bits),
// SoundRate (2: 5.5, 11, 22, 44 kHz), SoundSize (1: 8 or 16 bits),
// SoundType (1: mono, stereo); for AAC the packet type (0: the sequence
// header, an AudioSpecificConfig), for MP3 the first frame's header.
struct FlvAudioTag
{
    enum Format
    {
        PcmNative = 0,
        Adpcm = 1,
        Mp3 = 2,
        PcmLittleEndian = 3,
        Nellymoser16k = 4,
        Nellymoser8k = 5,
        Nellymoser = 6,
        ALaw = 7,
        MuLaw = 8,
        Aac = 10,
        Speex = 11,
        Mp3At8k = 14
    };

    uint8_t format = 0;
    uint8_t rateCode = 0;
    bool sixteenBits = false;
    bool stereo = false;
    bool hasConfig = false;  // AAC: a sequence header that reads
    Mpeg4AudioConfig config;
    bool hasMpegHeader = false;
    MpegFrameHeader mpeg;

    // False for no byte at all.
    bool Parse(const unsigned char* bytes, size_t size);

    // "MPEG-Layer3 (MP3) (0x0055)", "AAC LC (0x00FF)", "Nellymoser"...
    std::string CodecText() const;
    // The rate that the codec itself fixes or its header states (AAC, MP3,
    // Nellymoser, Speex); 0 where only the tag's rate code tells.
    uint32_t CodecSampleRate() const;
    uint32_t TagSampleRate() const;
    // The same for the channels: 0 where only the tag's sound type tells.
    uint16_t CodecChannels() const;
    // kbit/s that the codec fixes: MP3's frame bitrate, PCM, G.711 and
    // Nellymoser's samples; 0 for the others.
    uint32_t CodecBitrate(uint32_t sampleRate, uint16_t channels) const;
    // Whether CodecBitrate is the stream's whatever the metadata says: the
    // codecs of a fixed rate (not MP3, whose first frame may be one of many
    // rates).
    bool FixedBitrate() const;
};

#endif
