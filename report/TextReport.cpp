#include "report/TextReport.h"

#include <wx/file.h>
#include <wx/filename.h>

#include "model/CMediaInfo.h"
#include "model/DerivedValues.h"
#include "report/TextEncoding.h"

namespace
{
std::string Local(const wchar_t* text)
{
    return TextEncoding::ToLocal(wxString(text));
}

std::string LocalFromLatin1(const char* text)
{
    return TextEncoding::ToLocal(TextEncoding::FromLatin1(text));
}
}

std::string TextReport(const wxFileName& fileName, const CMediaInfo& info)
{
    const std::string tab = "\t";
    const std::string eol = "\r\n";
    std::string out;
    out.reserve(1024);

    out += Local(L"Fichier :") + " " + TextEncoding::PathBytes(fileName) + eol;
    out += Local(L"Type :") + " " + LocalFromLatin1(info.GetType()) + eol;

    out += eol;
    if (info.GetDuration() != 0)
    {
        out += Local(L"Video") + " : " + eol;
        out += tab + Local(L"Durée :") + " " + DerivedValues::Duration(info.GetDuration()) + eol;
        out += tab + Local(L"Résolution :") + " " + DerivedValues::Resolution(info) + eol;
        out += tab + Local(L"Framerate :") + " " + DerivedValues::FrameRate(info) + eol;
        out += tab + Local(L"Codec vidéo :") + " " + LocalFromLatin1(info.GetVideoCodec()) + eol;
        out += tab + Local(L"Bitrate :") + " " + DerivedValues::VideoBitrate(info) + eol;
        out += tab + Local(L"Qualité :") + " " + DerivedValues::BitsPerPixel(info) + eol;
    }
    else
    {
        out += Local(L"Il n'y a pas de vidéo dans ce fichier.") + eol;
    }

    out += eol;
    const uint32_t tracks = info.GetAudioTrackCount();
    if (tracks != 0)
    {
        out += Local(L"Audio") + " : " + eol;
        for (uint32_t i = 0; i < tracks; ++i)
        {
            out += "- " + Local(L"Piste") + " " + std::to_string(i + 1) + " : " + eol;
            out += tab + Local(L"Durée :") + " " + DerivedValues::Duration(info.GetAudioDuration(i)) + eol;
            out += tab + Local(L"Nombre de canaux :") + " " + DerivedValues::AudioChannels(info, i) + eol;
            out += tab + Local(L"Fréquence :") + " " + DerivedValues::AudioSampleRate(info, i) + eol;
            out += tab + Local(L"Codec audio :") + " " + LocalFromLatin1(info.GetAudioCodec(i)) + eol;
            out += tab + Local(L"Bitrate :") + " " + DerivedValues::AudioBitrate(info, i) + eol;
        }
    }
    else
    {
        out += Local(L"Il n'y a pas de bande son dans ce fichier.") + eol;
    }

    out += eol;
    out += Local(L"Nombre de pistes sous-titres :") + " " + DerivedValues::SubtitleCount(info);
    return out;
}

void WriteTextReport(wxFile& output, const wxFileName& fileName, const CMediaInfo& info)
{
    const std::string report = TextReport(fileName, info);
    output.Write(report.data(), report.size());
}
