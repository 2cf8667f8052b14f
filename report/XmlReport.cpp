/*
 * Writes one media record as nested XML elements, appended in document order to a single string. A
 * small helper emits the one-line elements, while containers such as video and audio are opened
 * and closed by hand around them. Free text is escaped by the caller before it reaches the helper,
 * with a converter that fits its encoding. Integrity, tags, video and audio are left out when
 * there is nothing to show, not written empty.
 */
#include "report/XmlReport.h"


#include "model/CMediaInfo.h"
#include "model/DerivedValues.h"
#include "report/IntegrityText.h"
#include "report/TagLabels.h"
#include "report/TextEncoding.h"

namespace
{
// Neither name nor content is escaped here: content must already be XML character data, and name a
// valid element name.
void Element(std::string& out, const char* indent, const char* name, const std::string& content)
{
    out += indent;
    out += '<';
    out += name;
    out += '>';
    out += content;
    out += "</";
    out += name;
    out += ">\r\n";
}

// Common keys as their French element, others as an "autre" element that
// names the key.
void TagElements(std::string& out, const TagList& tags)
{
    out += "\t<tags>\r\n";
    for (const TagList::Entry& entry : tags.Entries())
    {
        // Line breaks inside the value are kept, unlike in the text report, which turns them into
        // spaces.
        const std::string value = TextEncoding::XmlFromBytes(entry.second);
        // A key outside the table may hold spaces or other characters that an element name cannot,
        // so it is written as content.
        if (const char* element = TagLabels::Element(entry.first))
        {
            Element(out, "\t\t", element, value);
        }
        else
        {
            out += "\t\t<autre>\r\n";
            Element(out, "\t\t\t", "nom", TextEncoding::XmlFromBytes(entry.first));
            Element(out, "\t\t\t", "valeur", value);
            out += "\t\t</autre>\r\n";
        }
    }
    out += "\t</tags>\r\n";
}
}

std::string XmlReport(const ReportName& name, const CMediaInfo& info, bool tags)
{
    std::string out;
    out.reserve(1024);
    out += "<fichier>\r\n";
    Element(out, "\t", "nom", TextEncoding::XmlFromBytes(name.Bytes()));
    // The type is ISO 8859-1, so XmlFromBytes would not do: it would read the two characters 0xC3
    // 0xA9 as the single UTF-8 "é".
    Element(out, "\t", "type", TextEncoding::XmlFromLatin1(info.GetType()));
    const wxString integrity = IntegrityText::Describe(info.GetIntegrity(), name);
    if (!integrity.empty())
    {
        const wxScopedCharBuffer utf8 = integrity.utf8_str();
        Element(out, "\t", "integrite", TextEncoding::XmlFromBytes(std::string(utf8.data(), utf8.length())));
    }
    if (tags && !info.FileTags().Empty())
        TagElements(out, info.FileTags());
    if (info.GetDuration() != 0)
    {
        out += "\t<video>\r\n";
        Element(out, "\t\t", "duree", CMediaInfo::DurationText(info.GetDuration()));
        Element(out, "\t\t", "resolution", DerivedValues::Resolution(info));
        Element(out, "\t\t", "framerate", DerivedValues::FrameRate(info));
        Element(out, "\t\t", "codec", TextEncoding::XmlFromLatin1(info.GetVideoCodec()));
        Element(out, "\t\t", "bitrate", DerivedValues::VideoBitrate(info));
        Element(out, "\t\t", "qualite", DerivedValues::BitsPerPixel(info));
        out += "\t</video>\r\n";
    }
    for (uint32_t i = 0; i < info.GetAudioTrackCount(); ++i)
    {
        out += "\t<audio>\r\n";
        Element(out, "\t\t", "duree", CMediaInfo::DurationText(info.GetAudioDuration(i)));
        Element(out, "\t\t", "canaux", DerivedValues::AudioChannels(info, i));
        Element(out, "\t\t", "frequence", DerivedValues::AudioSampleRate(info, i));
        Element(out, "\t\t", "codec", TextEncoding::XmlFromLatin1(info.GetAudioCodec(i)));
        Element(out, "\t\t", "bitrate", DerivedValues::AudioBitrate(info, i));
        const StreamDetails* details = info.AudioDetails(i);
        if (tags && !details->language.empty())
            Element(out, "\t\t", "langue", TextEncoding::XmlFromBytes(details->language));
        if (tags && !details->title.empty())
            Element(out, "\t\t", "titre", TextEncoding::XmlFromBytes(details->title));
        out += "\t</audio>\r\n";
    }
    // Unlike the video and audio elements, this one is written whatever the file holds.
    Element(out, "\t", "sous-titres", DerivedValues::SubtitleCount(info));
    out += "</fichier>\r\n";
    return out;
}
