#ifndef VIMETRA_MODEL_DERIVEDVALUES_H
#define VIMETRA_MODEL_DERIVEDVALUES_H

#include <cstdint>
#include <string>

class CMediaInfo;

// The texts that every presenter (text report, XML report, window) derives
// from a record, computed in one place so that they can never disagree (the
// duration text is the record's own: CMediaInfo::DurationText).
// All results are ASCII; numbers always use a full stop as decimal point,
// whatever the process locale. A value that comes out infinite or undefined
// (a height of 0, a frame rate of 0) is shown as "n/a".
class DerivedValues
{
public:
    // "720x576 (1.25:1)"; the ratio is width / height in single precision.
    static std::string Resolution(const CMediaInfo& info);
    // "25.000 fps"
    static std::string FrameRate(const CMediaInfo& info);
    // "1000 kbits/s"
    static std::string VideoBitrate(const CMediaInfo& info);
    // "0.130 bits/px": bits per pixel per frame.
    static std::string BitsPerPixel(const CMediaInfo& info);
    // The numbers behind Resolution's ratio and BitsPerPixel, unrounded:
    // infinite or NaN where those show "n/a".
    static float AspectRatio(const CMediaInfo& info);
    static double BitsPerPixelValue(const CMediaInfo& info);
    static std::string AudioChannels(const CMediaInfo& info, uint32_t track);     // "2", "n/a" for 0
    static std::string AudioSampleRate(const CMediaInfo& info, uint32_t track);   // "48000 Hz", "n/a" for 0
    static std::string AudioBitrate(const CMediaInfo& info, uint32_t track);      // "128 kbits/s"
    static std::string SubtitleCount(const CMediaInfo& info);                     // "0"
    // "1.000 Mo" for a length in bytes, or "n/a" when it is not above 0.
    static std::string FileSize(int64_t length);

    static constexpr const char* NotAvailable = "n/a";

    // printf's "%.<decimals>f" in the C locale; "n/a" for inf and NaN.
    static std::string Fixed(double value, int decimals);
};

#endif
