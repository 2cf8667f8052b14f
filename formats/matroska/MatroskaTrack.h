#ifndef VIMETRA_FORMATS_MATROSKA_MATROSKATRACK_H
#define VIMETRA_FORMATS_MATROSKA_MATROSKATRACK_H

#include <cstddef>
#include <cstdint>
#include <string>

// Everything read about one TrackEntry of a Matroska Segment. The defaults
// are the format's where it gives one.
struct MatroskaTrack
{
    // TrackType values.
    static constexpr uint64_t kVideo = 1;
    static constexpr uint64_t kAudio = 2;
    static constexpr uint64_t kSubtitle = 0x11;
    // Bytes kept from the start of a CodecPrivate: a BITMAPINFOHEADER, a
    // WAVEFORMATEX or the start of a Vorbis identification header.
    static constexpr size_t kPrivateBytes = 64;

    uint64_t number = 0;
    uint64_t uid = 0;
    uint64_t type = 0;
    std::string codecId;
    unsigned char codecPrivate[kPrivateBytes] = {};
    size_t privateSize = 0;        // bytes of codecPrivate held
    uint64_t defaultDuration = 0;  // ns per frame
    uint64_t width = 0;
    uint64_t height = 0;
    double samplingFrequency = 8000.0;
    double outputSamplingFrequency = 0.0;
    uint64_t channels = 1;
    uint64_t bitDepth = 0;
    std::string name;              // UTF-8
    std::string language = "eng";  // ISO 639-2, "eng" when absent
    std::string languageBcp47;     // LanguageBCP47, which wins when present

    // The language to show: the BCP 47 tag, else the ISO 639-2 code; ""
    // for "und" (undetermined).
    std::string Language() const;

    std::string VideoCodecText() const;
    // The codec text, and the bitrate that the codec's own header gives (0
    // when it gives none).
    std::string AudioCodecText(uint32_t& headerBitrate) const;
    bool IsSubtitle() const;
};

#endif
