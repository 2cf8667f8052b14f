/*
 * Builds the text report in one string, top to bottom: file, type, integrity, optional tags,
 * video, audio tracks, subtitle count. A fresh set of labels is converted first, then lines join a
 * label with a value from the media record. Wide, ISO 8859-1 and UTF-8 texts each reach the local
 * character set through their own helper, whereas the path's bytes and the derived values are
 * appended as they come. The tags flag adds both the file's tags and the language and title of the
 * audio tracks.
 */
#include "report/TextReport.h"


#include "model/CMediaInfo.h"
#include "model/DerivedValues.h"
#include "report/IntegrityText.h"
#include "report/TagLabels.h"
#include "report/TextEncoding.h"

namespace
{
std::string Local(const wchar_t* text)
{
    return TextEncoding::ToLocal(wxString(text));
}

// The labels in the character set of the LC_CTYPE in force, converted anew
// for each report, so that nothing is kept between reports and a change of
// locale needs no care. They are converted together in one call (a line
// feed between two labels stays one byte in every character set the
// reports are written in): converting each costs more than the rest of a
// report.
struct Labels
{
    std::string file;
    std::string type;
    std::string integrity;
    std::string video;
    std::string duration;
    std::string resolution;
    std::string frameRate;
    std::string videoCodec;
    std::string bitrate;
    std::string quality;
    std::string noVideo;
    std::string audio;
    std::string track;
    std::string channels;
    std::string sampleRate;
    std::string audioCodec;
    std::string noAudio;
    std::string subtitles;
    std::string tags;
    std::string language;
    std::string title;

    Labels()
    {
        // Same order as fields below: the n-th text ends up in the n-th field, so a label added or
        // moved here must be added or moved there too. No text may hold a line feed, since that is
        // the separator.
        static const wchar_t* const kTexts[] = {
            L"Fichier :",
            L"Type :",
            L"Intégrité :",
            L"Video",
            L"Durée :",
            L"Résolution :",
            L"Framerate :",
            L"Codec vidéo :",
            L"Bitrate :",
            L"Qualité :",
            L"Il n'y a pas de vidéo dans ce fichier.",
            L"Audio",
            L"Piste",
            L"Nombre de canaux :",
            L"Fréquence :",
            L"Codec audio :",
            L"Il n'y a pas de bande son dans ce fichier.",
            L"Nombre de pistes sous-titres :",
            L"Tags :",
            L"Langue :",
            L"Titre :",
        };
        std::string* const fields[] = {&file,     &type,     &integrity,  &video,      &duration, &resolution,
                                       &frameRate, &videoCodec, &bitrate, &quality,    &noVideo,  &audio,
                                       &track,    &channels, &sampleRate, &audioCodec, &noAudio,  &subtitles,
                                       &tags,     &language, &title};
        wxString joined;
        for (const wchar_t* text : kTexts)
            joined << text << L'\n';
        const std::string local = TextEncoding::ToLocal(joined);
        size_t at = 0;
        // Cuts the converted text at each line feed. In a character set with one byte per letter,
        // "Fichier :" gives end 9, so file takes bytes 0 to 8 and at becomes 10, where "Type :"
        // starts.
        for (std::string* field : fields)
        {
            const size_t end = local.find('\n', at);
            // With fewer line feeds than fields, the remaining labels stay empty.
            if (end == std::string::npos)
                break;
            field->assign(local, at, end - at);
            at = end + 1;
        }
    }
};

std::string LocalFromLatin1(const char* text)
{
    return TextEncoding::ToLocal(TextEncoding::FromLatin1(text));
}

// A tag text (UTF-8, maybe not valid) on one line: control characters, line
// breaks included, become spaces.
std::string LocalFromUtf8(const std::string& text)
{
    // Invalid bytes are replaced first because wxString::FromUTF8 returns an empty string for
    // invalid input, and the whole tag text would vanish.
    std::string line = TextEncoding::Utf8Replacing(text);
    // Testing single bytes is enough: in UTF-8 each byte of a multi-byte character is 0x80 or
    // more. The cast matters where char is signed: the 0xC3 that starts "é" would be negative,
    // below 0x20, and turn into a space.
    for (char& c : line)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = ' ';
    return TextEncoding::ToLocal(wxString::FromUTF8(line.data(), line.size()));
}

// "\tTitre : value" for each tag, common keys under their French label.
std::string TagLines(const TagList& tags, const std::string& eol)
{
    std::string out;
    for (const TagList::Entry& entry : tags.Entries())
    {
        // A key without a French label is cleaned in the same way as the value, so a line break in
        // it cannot split the line.
        const wchar_t* label = TagLabels::Text(entry.first);
        out += "\t" + (label != nullptr ? Local(label) : LocalFromUtf8(entry.first)) + " : " +
               LocalFromUtf8(entry.second) + eol;
    }
    return out;
}
}

std::string TextReport(const ReportName& name, const CMediaInfo& info, bool tags)
{
    const Labels l;
    const std::string tab = "\t";
    const std::string eol = "\r\n";
    std::string out;
    out.reserve(1024);

    // The path is not converted to the local character set: its bytes go in as the name holds
    // them, whatever the locale.
    out += l.file + " " + name.Bytes() + eol;
    out += l.type + " " + LocalFromLatin1(info.GetType()) + eol;
    const wxString integrity = IntegrityText::Describe(info.GetIntegrity(), name);
    if (!integrity.empty())
        out += l.integrity + " " + TextEncoding::ToLocal(integrity) + eol;
    if (tags && !info.FileTags().Empty())
        out += eol + l.tags + " " + eol + TagLines(info.FileTags(), eol);

    out += eol;
    // The duration alone decides whether there is video; at zero the other video values are not
    // read.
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
            // Tracks are indexed from 0 but shown from 1: index 0 prints as "- Piste 1 : ".
            out += "- " + l.track + " " + std::to_string(i + 1) + " : " + eol;
            out += tab + l.duration + " " + CMediaInfo::DurationText(info.GetAudioDuration(i)) + eol;
            out += tab + l.channels + " " + DerivedValues::AudioChannels(info, i) + eol;
            out += tab + l.sampleRate + " " + DerivedValues::AudioSampleRate(info, i) + eol;
            out += tab + l.audioCodec + " " + LocalFromLatin1(info.GetAudioCodec(i)) + eol;
            out += tab + l.bitrate + " " + DerivedValues::AudioBitrate(info, i) + eol;
            const StreamDetails* details = info.AudioDetails(i);
            if (tags && !details->language.empty())
                out += tab + l.language + " " + LocalFromUtf8(details->language) + eol;
            if (tags && !details->title.empty())
                out += tab + l.title + " " + LocalFromUtf8(details->title) + eol;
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
