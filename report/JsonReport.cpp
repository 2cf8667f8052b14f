#include "report/JsonReport.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "model/CMediaInfo.h"
#include "model/DerivedValues.h"
#include "report/TextEncoding.h"

namespace
{
using Json = nlohmann::ordered_json;

// The value the text report shows, rounded to the same decimals, so that
// the two never disagree; null where the text shows "n/a".
Json Rounded(double value, int decimals)
{
    const std::string text = DerivedValues::Fixed(value, decimals);
    double rounded = 0.0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), rounded);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size())
        return nullptr;
    return rounded;
}

// Record texts are ISO 8859-1; an empty one is a value the file did not give.
Json Latin1OrNull(const char* text)
{
    return *text != '\0' ? Json(TextEncoding::Utf8FromLatin1(text)) : Json(nullptr);
}

Json Utf8OrNull(const std::string& text)
{
    return !text.empty() ? Json(TextEncoding::Utf8Replacing(text)) : Json(nullptr);
}

Json CountOrNull(uint32_t count)
{
    return count != 0 ? Json(count) : Json(nullptr);
}

Json BytesOrNull(bool marked, uint64_t bytes)
{
    return marked && bytes != 0 ? Json(bytes) : Json(nullptr);
}

// Each key once, in the order of its first appearance, with all its values.
Json Tags(const TagList& tags)
{
    Json out = Json::object();
    for (const TagList::Entry& entry : tags.Entries())
    {
        Json& values = out[TextEncoding::Utf8Replacing(entry.first)];
        if (values.is_null())
            values = Json::array();
        values.push_back(TextEncoding::Utf8Replacing(entry.second));
    }
    return out;
}

void AddDetails(Json& stream, const StreamDetails* details)
{
    stream["language"] = details != nullptr ? Utf8OrNull(details->language) : Json(nullptr);
    stream["title"] = details != nullptr ? Utf8OrNull(details->title) : Json(nullptr);
    stream["tags"] = details != nullptr ? Tags(details->tags) : Json::object();
}

Json IntegrityOf(const Integrity& integrity)
{
    Json out = Json::object();
    out["whole"] = integrity.IsWhole();
    out["cut"] = integrity.IsCut();
    out["missingBytes"] = BytesOrNull(integrity.IsCut(), integrity.BytesMissing());
    out["damaged"] = integrity.IsDamaged();
    out["skippedBytes"] = BytesOrNull(integrity.IsDamaged(), integrity.BytesSkipped());
    out["junkAfter"] = integrity.HasJunkAfter();
    out["junkBytes"] = BytesOrNull(integrity.HasJunkAfter(), integrity.BytesAfter());
    out["noStream"] = integrity.HasNoStream();
    out["interrupted"] = integrity.IsInterrupted();
    return out;
}

// A duration of 0 is a file without video: the text report says so.
Json Video(const CMediaInfo& info)
{
    if (info.GetDuration() == 0)
        return nullptr;
    Json video = Json::object();
    video["duration"] = info.GetDuration();
    video["width"] = info.GetWidth();
    video["height"] = info.GetHeight();
    video["aspectRatio"] = Rounded(DerivedValues::AspectRatio(info), 2);
    // A rate of 0 is one the file does not give.
    video["frameRate"] = info.GetFrameRate() > 0.0f ? Rounded(info.GetFrameRate(), 3) : Json(nullptr);
    video["codec"] = Latin1OrNull(info.GetVideoCodec());
    video["bitrate"] = static_cast<uint64_t>(info.GetVideoBitrate()) * 1000;
    video["bitsPerPixel"] = Rounded(DerivedValues::BitsPerPixelValue(info), 3);
    AddDetails(video, &info.VideoDetails());
    return video;
}

Json Audio(const CMediaInfo& info)
{
    Json tracks = Json::array();
    for (uint32_t i = 0; i < info.GetAudioTrackCount(); ++i)
    {
        Json track = Json::object();
        track["duration"] = info.GetAudioDuration(i);
        // 0 channels or 0 Hz: the file does not say (the text shows n/a).
        track["channels"] = CountOrNull(info.GetAudioChannels(i));
        track["sampleRate"] = CountOrNull(info.GetAudioSampleRate(i));
        track["codec"] = Latin1OrNull(info.GetAudioCodec(i));
        track["bitrate"] = static_cast<uint64_t>(info.GetAudioBitrate(i)) * 1000;
        AddDetails(track, info.AudioDetails(i));
        tracks.push_back(std::move(track));
    }
    return tracks;
}

// Path bytes that are not valid UTF-8, written so that the name can be
// rebuilt: printable ASCII other than '%' as itself, every other byte %XX.
std::string PercentEscaped(const std::string& bytes)
{
    std::string out;
    for (const char c : bytes)
    {
        const unsigned char b = static_cast<unsigned char>(c);
        if (b > 0x20 && b < 0x7F && b != '%')
        {
            out += c;
        }
        else
        {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", b);
            out += hex;
        }
    }
    return out;
}
}

std::string JsonReport(const ReportName& name, const CMediaInfo& info, bool /*tags*/)
{
    Json file = Json::object();
    const std::string& path = name.Bytes();
    const std::string readable = TextEncoding::Utf8Replacing(path);
    file["path"] = readable;
    if (readable != path)
        file["pathBytes"] = PercentEscaped(path);
    // The record does not hold the size: the file system's, or the source's.
    const int64_t size = name.Length();
    file["size"] = size >= 0 ? Json(size) : Json(nullptr);
    file["type"] = Latin1OrNull(info.GetType());
    file["integrity"] = IntegrityOf(info.GetIntegrity());
    file["tags"] = Tags(info.FileTags());
    file["video"] = Video(info);
    file["audio"] = Audio(info);
    file["subtitles"] = info.GetSubtitleCount();
    // Every string is valid UTF-8 by now; replace is the guard all the same.
    return file.dump(-1, ' ', false, Json::error_handler_t::replace);
}
