#include "report/TextReport.h"

#include <clocale>

#include <wx/file.h>
#include <wx/filename.h>

#include "model/CMediaInfo.h"
#include "model/DerivedValues.h"
#include "report/TextEncoding.h"

namespace
{
// The labels in the character set of the current LC_CTYPE, converted once
// per locale rather than once per report.
struct Labels
{
    std::string locale;
    std::string file, type, video, duration, resolution, frameRate, videoCodec, bitrate, quality, noVideo;
    std::string audio, track, channels, sampleRate, audioCodec, noAudio, subtitles;
};

std::string Local(const wchar_t* text)
{
    return TextEncoding::ToLocal(wxString(text));
}

const Labels& CurrentLabels()
{
    static Labels labels;
    const char* name = std::setlocale(LC_CTYPE, nullptr);
    const std::string locale = name != nullptr ? name : "";
    if (labels.file.empty() || labels.locale != locale)
    {
        labels.locale = locale;
        labels.file = Local(L"Fichier :");
        labels.type = Local(L"Type :");
        labels.video = Local(L"Video");
        labels.duration = Local(L"Durée :");
        labels.resolution = Local(L"Résolution :");
        labels.frameRate = Local(L"Framerate :");
        labels.videoCodec = Local(L"Codec vidéo :");
        labels.bitrate = Local(L"Bitrate :");
        labels.quality = Local(L"Qualité :");
        labels.noVideo = Local(L"Il n'y a pas de vidéo dans ce fichier.");
        labels.audio = Local(L"Audio");
        labels.track = Local(L"Piste");
        labels.channels = Local(L"Nombre de canaux :");
        labels.sampleRate = Local(L"Fréquence :");
        labels.audioCodec = Local(L"Codec audio :");
        labels.noAudio = Local(L"Il n'y a pas de bande son dans ce fichier.");
        labels.subtitles = Local(L"Nombre de pistes sous-titres :");
    }
    return labels;
}

std::string LocalFromLatin1(const char* text)
{
    return TextEncoding::ToLocal(TextEncoding::FromLatin1(text));
}
}

std::string TextReport(const wxFileName& fileName, const CMediaInfo& info)
{
    const Labels& l = CurrentLabels();
    const std::string tab = "\t";
    const std::string eol = "\r\n";
    std::string out;
    out.reserve(1024);

    out += l.file + " " + TextEncoding::PathBytes(fileName) + eol;
    out += l.type + " " + LocalFromLatin1(info.GetType()) + eol;

    out += eol;
    if (info.GetDuration() != 0)
    {
        out += l.video + " : " + eol;
        out += tab + l.duration + " " + CMediaInfo::DurationText(info.GetDuration()) + eol;
        out += tab + l.resolution + " " + DerivedValues::Resolution(info) + eol;
        out += tab + l.frameRate + " " + DerivedValues::FrameRate(info) + eol;
        out += tab + l.videoCodec + " " + LocalFromLatin1(info.GetVideoCodec()) + eol;
        out += tab + l.bitrate + " " + DerivedValues::VideoBitrate(info) + eol;
        out += tab + l.quality + " " + DerivedValues::BitsPerPixel(info) + eol;
    }
    else
    {
        out += l.noVideo + eol;
    }

    out += eol;
    const uint32_t tracks = info.GetAudioTrackCount();
    if (tracks != 0)
    {
        out += l.audio + " : " + eol;
        for (uint32_t i = 0; i < tracks; ++i)
        {
            out += "- " + l.track + " " + std::to_string(i + 1) + " : " + eol;
            out += tab + l.duration + " " + CMediaInfo::DurationText(info.GetAudioDuration(i)) + eol;
            out += tab + l.channels + " " + DerivedValues::AudioChannels(info, i) + eol;
            out += tab + l.sampleRate + " " + DerivedValues::AudioSampleRate(info, i) + eol;
            out += tab + l.audioCodec + " " + LocalFromLatin1(info.GetAudioCodec(i)) + eol;
            out += tab + l.bitrate + " " + DerivedValues::AudioBitrate(info, i) + eol;
        }
    }
    else
    {
        out += l.noAudio + eol;
    }

    out += eol;
    out += l.subtitles + " " + DerivedValues::SubtitleCount(info);
    return out;
}

void WriteTextReport(wxFile& output, const wxFileName& fileName, const CMediaInfo& info)
{
    const std::string report = TextReport(fileName, info);
    output.Write(report.data(), report.size());
}
