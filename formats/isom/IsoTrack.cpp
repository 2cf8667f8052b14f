/*
 * Answers questions about a track from the fields that the movie reader has filled in: its length,
 * the codec text to show, and whether it is PCM-like, MPEG audio or a subtitle. Most answers start
 * from the four-character entry code, refined by the esds object type for mp4a and mp4v. The two
 * public codec texts wrap a plain text in MarkEncrypted. Nothing here changes the track, so
 * answers are right only once its boxes have been read.
 */
#include "formats/isom/IsoTrack.h"

#include <cstring>

#include "formats/codecs/AudioCodecTable.h"
#include "formats/codecs/VideoCodecTable.h"

namespace
{
bool SameCode(const char* a, const char* b)
{
    // Compares four bytes whatever they are, as a code may hold a zero byte ("ms\0U") at which a
    // string comparison would stop. Both pointers need four readable bytes.
    return std::memcmp(a, b, 4) == 0;
}

// A four-character code for a codec text: characters a text cannot show
// become '?'.
std::string Printable(const char* code)
{
    std::string text;
    for (int i = 0; i < 4; ++i)
    {
        // Where char is signed, a byte such as 0xA9 would be negative and count as a control
        // character; unsigned, it passes as a Latin-1 letter.
        const unsigned char c = static_cast<unsigned char>(code[i]);
        text += (c < 0x20 || c == 0x7F) ? '?' : static_cast<char>(c);
    }
    return text;
}

bool IsPcm(const char* code)
{
    static const char* const kPcm[] = {"sowt", "twos", "lpcm", "in24", "in32", "raw ", "NONE"};
    for (const char* pcm : kPcm)
        if (SameCode(code, pcm))
            return true;
    return false;
}
}

bool IsoTrack::HandlerIs(const char* code) const
{
    return SameCode(handler, code);
}

bool IsoTrack::EntryIs(const char* code) const
{
    return SameCode(entry, code);
}

double IsoTrack::MediaSeconds() const
{
    // A track without a media header keeps scale 0, which must not reach the division.
    if (mediaScale == 0)
        return 0.0;
    // Both durations count in the media time scale, so they add up before the division: (450000 +
    // 90000) / 90000 is 6 seconds.
    return static_cast<double>(mediaDuration + fragmentDuration) / mediaScale;
}

std::string IsoTrack::VideoCodecText() const
{
    return MarkEncrypted(PlainVideoCodecText());
}

std::string IsoTrack::AudioCodecText() const
{
    return MarkEncrypted(PlainAudioCodecText());
}

// Codec texts are Latin-1, as the tables hold them.
std::string IsoTrack::MarkEncrypted(const std::string& text) const
{
    // \xE9 is é in Latin-1; in UTF-8 it would take two bytes.
    return encrypted ? text + " (chiffr\xE9)" : text;
}

std::string IsoTrack::PlainVideoCodecText() const
{
    const std::string shown = Printable(entry);
    // An mp4v entry holds any MPEG visual stream; its object type tells which.
    if (EntryIs("mp4v") && hasEsds)
    {
        const uint8_t type = esds.objectType;
        if (type >= 0x60 && type <= 0x65)
            return FormatVideoCodec(FindVideoCodec("MPG2"), shown);
        if (type == 0x6A)
            return FormatVideoCodec(FindVideoCodec("MPEG"), shown);
        if (type == 0x6C)
            return FormatVideoCodec("JPEG", shown);
    }
    // In QuickTime "jpeg" is Photo JPEG, a stream of JPEG pictures; the
    // table's row of that name is a still picture in a bitmap.
    if (EntryIs("jpeg"))
        return FormatVideoCodec("Photo JPEG", shown);
    // Also reached by mp4v with another object type, such as 0x20, or without an esds. For an
    // encrypted track, entry already holds the code from frma when there is one.
    return FormatVideoCodec(FindVideoCodec(entry), shown);
}

std::string IsoTrack::PlainAudioCodecText() const
{
    if (EntryIs("mp4a"))
    {
        // Without an esds (old QuickTime files) mp4a is AAC.
        const uint8_t type = hasEsds ? esds.objectType : 0x40;
        // 0x40 is MPEG-4 audio, 0x66 to 0x68 the MPEG-2 AAC profiles; all share one table row.
        if (type == 0x40 || (type >= 0x66 && type <= 0x68))
            return FormatAudioCodec(FindAudioCodec(0x00FF), 0x00FF);
        if (type == 0x69 || type == 0x6B)
            return FormatAudioCodec(FindAudioCodec(0x0055), 0x0055);
        if (type == 0xA5)
            return FormatAudioCodec(FindAudioCodec(0x2000), 0x2000);
        if (type == 0xA6)
            return "E-AC-3";
        if (type == 0xA9)
            return FormatAudioCodec(FindAudioCodec(0x2001), 0x2001);
        if (type == 0xAD)
            return FormatAudioCodec(FindAudioCodec(0x704F), 0x704F);
        if (type == 0xDD)
            return "Vorbis";
        // An mp4a entry ends here at the latest: the tables below are for codes that name their
        // codec by themselves.
        return "Inconnu (mp4a)";
    }
    struct Tagged
    {
        const char* code;
        uint16_t tag;
    };
    // Codes whose codec has a WAVE format tag borrow the name from the audio codec table, so that
    // it reads the same in each container.
    static const Tagged kTagged[] = {
        {".mp3", 0x0055}, {"ms\0U", 0x0055}, {"ac-3", 0x2000}, {"sac3", 0x2000}, {"Opus", 0x704F},
        {"fLaC", 0xF1AC}, {"ulaw", 0x0007},  {"alaw", 0x0006}, {"fl32", 0x0003}, {"fl64", 0x0003},
        {"dtsc", 0x2001}, {"dtsh", 0x2001},  {"dtsl", 0x2001}, {"dtse", 0x2001},
    };
    for (const Tagged& row : kTagged)
        if (EntryIs(row.code))
            return FormatAudioCodec(FindAudioCodec(row.tag), row.tag);
    if (IsPcm(entry))
    {
        // The flag comes from a version 2 sound description, so one code such as "lpcm" can be
        // integer or float. fl32 and fl64 have been matched above.
        const uint16_t tag = floatSamples ? 0x0003 : 0x0001;
        return FormatAudioCodec(FindAudioCodec(tag), tag);
    }
    struct Named
    {
        const char* code;
        const char* name;
    };
    static const Named kNamed[] = {
        {"ec-3", "E-AC-3"}, {"alac", "ALAC"},       {"samr", "AMR-NB"}, {"sawb", "AMR-WB"},
        {"ac-4", "AC-4"},   {"ima4", "IMA4 ADPCM"}, {"Qclp", "QCELP"},  {"sqcp", "QCELP"},
        {"iamf", "IAMF"},   {"mha1", "MPEG-H 3D Audio"}, {"mha2", "MPEG-H 3D Audio"},
        {"mhm1", "MPEG-H 3D Audio"}, {"mhm2", "MPEG-H 3D Audio"},
    };
    for (const Named& row : kNamed)
        if (EntryIs(row.code))
            return row.name;
    return "Inconnu (" + Printable(entry) + ")";
}

bool IsoTrack::RateInConfig() const
{
    return EntryIs("iamf") || EntryIs("mha1") || EntryIs("mha2") || EntryIs("mhm1") || EntryIs("mhm2");
}

bool IsoTrack::IsMpegAudio() const
{
    // An mp4a without an esds is not MPEG audio here, in line with the codec text, which takes it
    // for AAC.
    return EntryIs(".mp3") || (EntryIs("mp4a") && hasEsds && (esds.objectType == 0x69 || esds.objectType == 0x6B));
}

bool IsoTrack::IsUncompressed() const
{
    return IsPcm(entry) || EntryIs("fl32") || EntryIs("fl64") || EntryIs("ulaw") || EntryIs("alaw");
}

uint32_t IsoTrack::UncompressedBits() const
{
    // A code that fixes the width wins over the sample entry's field, which may say something
    // else.
    if (EntryIs("in24"))
        return 24;
    if (EntryIs("in32") || EntryIs("fl32"))
        return 32;
    if (EntryIs("fl64"))
        return 64;
    if (EntryIs("ulaw") || EntryIs("alaw"))
        return 8;
    // Reached by sowt, twos, lpcm, raw and NONE, whose codes leave the width open; 0 when the
    // entry gave none.
    return bitsPerSample;
}

bool IsoTrack::IsSubtitle() const
{
    // Must come first: a chapter track commonly has the "text" handler and would match below.
    if (chapters)
        return false;
    static const char* const kHandlers[] = {"sbtl", "text", "subt", "clcp"};
    static const char* const kEntries[] = {"tx3g", "wvtt", "stpp", "c608", "c708"};
    for (const char* code : kHandlers)
        if (HandlerIs(code))
            return true;
    // The handler or the entry is enough alone, so a c608 entry under an unlisted handler still
    // counts.
    for (const char* code : kEntries)
        if (EntryIs(code))
            return true;
    return false;
}
