#include "model/DerivedValues.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "model/CMediaInfo.h"

std::string DerivedValues::Fixed(double value, int decimals)
{
    if (!std::isfinite(value))
        return NotAvailable;
    // to_chars rounds the exact binary value like glibc's printf and never
    // looks at the locale (GTK sets LC_NUMERIC in the window).
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed, decimals);
    if (result.ec != std::errc())
        return NotAvailable;
    return std::string(buffer, result.ptr);
}

float DerivedValues::AspectRatio(const CMediaInfo& info)
{
    // A side of 0 is one the file does not give: no ratio (NaN), as for a
    // height of 0, rather than a picture of ratio 0.
    if (info.GetWidth() == 0)
        return std::numeric_limits<float>::quiet_NaN();
    return static_cast<float>(info.GetWidth()) / static_cast<float>(info.GetHeight());
}

std::string DerivedValues::Resolution(const CMediaInfo& info)
{
    const float ratio = AspectRatio(info);
    return std::to_string(info.GetWidth()) + "x" + std::to_string(info.GetHeight()) + " (" +
           (std::isfinite(ratio) ? Fixed(ratio, 2) + ":1" : std::string(NotAvailable)) + ")";
}

std::string DerivedValues::FrameRate(const CMediaInfo& info)
{
    // 0 is a rate that the file does not give (an ASF file without extended
    // stream properties): unknown, not a still picture.
    const double fps = info.GetFrameRate();
    return std::isfinite(fps) && fps > 0.0 ? Fixed(fps, 3) + " fps" : std::string(NotAvailable);
}

std::string DerivedValues::VideoBitrate(const CMediaInfo& info)
{
    return std::to_string(info.GetVideoBitrate()) + " kbits/s";
}

double DerivedValues::BitsPerPixelValue(const CMediaInfo& info)
{
    const double bitsPerSecond = info.GetVideoBitrate() * 1000.0;
    const float pixelsPerLine = static_cast<float>(info.GetWidth()) * info.GetFrameRate();
    return bitsPerSecond / (static_cast<double>(info.GetHeight()) * pixelsPerLine);
}

std::string DerivedValues::BitsPerPixel(const CMediaInfo& info)
{
    const double bpp = BitsPerPixelValue(info);
    return std::isfinite(bpp) ? Fixed(bpp, 3) + " bits/px" : std::string(NotAvailable);
}

// A count or rate of 0 is one the file does not give: no stream has it.
std::string DerivedValues::AudioChannels(const CMediaInfo& info, uint32_t track)
{
    const uint16_t channels = info.GetAudioChannels(track);
    return channels != 0 ? std::to_string(channels) : std::string(NotAvailable);
}

std::string DerivedValues::AudioSampleRate(const CMediaInfo& info, uint32_t track)
{
    const uint32_t rate = info.GetAudioSampleRate(track);
    return rate != 0 ? std::to_string(rate) + " Hz" : std::string(NotAvailable);
}

std::string DerivedValues::AudioBitrate(const CMediaInfo& info, uint32_t track)
{
    return std::to_string(info.GetAudioBitrate(track)) + " kbits/s";
}

std::string DerivedValues::SubtitleCount(const CMediaInfo& info)
{
    return std::to_string(info.GetSubtitleCount());
}

std::string DerivedValues::FileSize(int64_t length)
{
    // Single precision throughout: length as float times 1/1048576.
    const float megabytes = static_cast<float>(length) * 9.5367431640625e-07f;
    if (!(megabytes > 0.0f))
        return NotAvailable;
    return Fixed(megabytes, 3) + " Mo";
}
