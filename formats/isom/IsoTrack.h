#ifndef VIMETRA_FORMATS_ISOM_ISOTRACK_H
#define VIMETRA_FORMATS_ISOM_ISOTRACK_H

#include <cstdint>
#include <string>

#include "formats/isom/EsDescriptor.h"

// Everything read about one track of an ISO base media file: its boxes in
// the movie box, and the sums of its track runs in the movie fragments.
struct IsoTrack
{
    uint32_t id = 0;
    char handler[5] = {};
    char entry[5] = {};  // sample entry type, the codec's code
    uint32_t stsdVersion = 0;
    uint64_t headerDuration = 0;  // tkhd, in the movie's time scale, edits applied
    uint32_t mediaScale = 0;      // mdhd
    uint64_t mediaDuration = 0;   // mdhd, in the media time scale
    uint64_t sampleCount = 0;     // stsz / stz2
    uint64_t sampleBytes = 0;
    bool sizesKnown = false;
    // Visual sample entry
    uint16_t width = 0;
    uint16_t height = 0;
    // Audio sample entry and its boxes
    uint16_t channels = 0;
    uint32_t sampleRate = 0;
    uint32_t bitsPerSample = 0;
    bool floatSamples = false;
    bool hasEsds = false;
    EsDescriptor esds;
    uint32_t btrtAverage = 0;
    uint64_t firstChunk = 0;  // stco / co64: where the first sample lies
    // Fragments: defaults from trex, sums from the trun boxes.
    uint32_t defaultDuration = 0;
    uint32_t defaultSize = 0;
    uint64_t fragmentSamples = 0;
    uint64_t fragmentDuration = 0;
    uint64_t fragmentBytes = 0;
    bool chapters = false;   // referred to by another track's "chap"
    bool encrypted = false;  // an encv or enca entry: its codec in sinf/frma
    std::string language;    // mdhd, ISO 639-2; "" when it names none
    std::string title;       // udta/name, UTF-8

    bool HandlerIs(const char* code) const;
    bool EntryIs(const char* code) const;

    // Samples, bytes and media time of the whole track, moov and fragments.
    uint64_t AllSamples() const { return sampleCount + fragmentSamples; }
    uint64_t AllBytes() const { return sampleBytes + fragmentBytes; }
    double MediaSeconds() const;
    // Whether the sample count and bytes can be trusted: a whole sample
    // size table, or track runs.
    bool Counted() const { return sizesKnown || fragmentSamples > 0; }

    // The codec's text, marked when the samples are encrypted.
    std::string VideoCodecText() const;
    std::string AudioCodecText() const;
    // IAMF and MPEG-H 3D Audio: the entry's rate is no rate, and the time
    // scale need not be one; the rate is in the codec's own config.
    bool RateInConfig() const;
    // MPEG audio: mp4a of object type 0x69 or 0x6B, or ".mp3".
    bool IsMpegAudio() const;
    // Codecs whose bitrate follows from rate, channels and sample width.
    bool IsUncompressed() const;
    // The bits of one sample of such a codec: the code tells for some, the
    // sample entry for the others.
    uint32_t UncompressedBits() const;
    // Subtitle handlers and sample entries; a chapter track is none.
    bool IsSubtitle() const;

private:
    std::string PlainVideoCodecText() const;
    std::string PlainAudioCodecText() const;
    std::string MarkEncrypted(const std::string& text) const;
};

#endif
