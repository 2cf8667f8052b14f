/*
 * Looks up a CodecID in two fixed tables and returns a pointer into the matching row. Each lookup
 * scans its table from the top and stops at the first row that Matches accepts. The pointers lead
 * to static data, so they stay valid for the whole run and are not to be freed; nullptr means that
 * no row fits.
 */
#include "formats/matroska/MatroskaCodecTable.h"

#include <cstring>

namespace
{
// A row matches the CodecID exactly, or, when its ID ends with '/', every
// CodecID that starts with it (A_AAC/MPEG4/LC/SBR and the like).
struct VideoRow
{
    const char* codecId;
    const char* key;
};

const VideoRow kVideo[] = {
    {"V_MPEG4/ISO/AVC", "avc1"},
    {"V_MPEGH/ISO/HEVC", "hvc1"},
    {"V_AV1", "av01"},
    {"V_VP8", "vp08"},
    {"V_VP9", "vp09"},
    {"V_THEORA", "theo"},
    {"V_MPEG4/ISO/ASP", "MP4V"},
    {"V_MPEG4/ISO/SP", "MP4V"},
    {"V_MPEG4/ISO/AP", "MP4V"},
    {"V_MPEG4/MS/V3", "DIV3"},
    {"V_MPEG1", "MPG1"},
    {"V_MPEG2", "MPG2"},
    {"V_MJPEG", "MJPG"},
    {"V_REAL/RV10", "RV10"},
    {"V_REAL/RV20", "RV20"},
    {"V_REAL/RV30", "RV30"},
    {"V_REAL/RV40", "RV40"},
};

struct AudioRow
{
    const char* codecId;
    MatroskaAudioCodec codec;
};

// An ID that occurs both bare and with a suffix has two rows, since neither form matches the
// other. A row with tag 0 needs a name, because MatroskaTrack::AudioCodecText then returns that
// name directly.
const AudioRow kAudio[] = {
    {"A_AAC", {nullptr, 0x00FF}},
    {"A_AAC/", {nullptr, 0x00FF}},
    {"A_MPEG/L3", {nullptr, 0x0055}},
    {"A_MPEG/L2", {nullptr, 0x0050}},
    {"A_MPEG/L1", {nullptr, 0x0050}},
    {"A_AC3", {nullptr, 0x2000}},
    {"A_AC3/", {nullptr, 0x2000}},
    {"A_EAC3", {"E-AC-3", 0}},
    {"A_DTS", {nullptr, 0x2001}},
    {"A_DTS/", {nullptr, 0x2001}},
    {"A_VORBIS", {"Vorbis", 0}},
    {"A_OPUS", {nullptr, 0x704F}},
    {"A_FLAC", {nullptr, 0xF1AC}},
    {"A_PCM/INT/LIT", {nullptr, 0x0001}},
    {"A_PCM/FLOAT/IEEE", {nullptr, 0x0003}},
    {"A_PCM/INT/BIG", {"PCM big-endian", 0}},
    {"A_TRUEHD", {"TrueHD", 0}},
    {"A_MLP", {"MLP", 0}},
    {"A_ALAC", {"ALAC", 0}},
    {"A_TTA1", {"TTA", 0}},
    {"A_WAVPACK4", {"WavPack", 0}},
};

bool Matches(const char* rowId, const std::string& codecId)
{
    const size_t length = std::strlen(rowId);
    // The ID must be longer than the prefix: "A_DTS/" takes "A_DTS/EXPRESS" but not "A_DTS/"
    // itself.
    if (length > 0 && rowId[length - 1] == '/')
        return codecId.size() > length && codecId.compare(0, length, rowId) == 0;
    return codecId == rowId;
}
}

const char* MatroskaVideoKey(const std::string& codecId)
{
    for (const VideoRow& row : kVideo)
        if (Matches(row.codecId, codecId))
            return row.key;
    return nullptr;
}

const MatroskaAudioCodec* MatroskaAudio(const std::string& codecId)
{
    for (const AudioRow& row : kAudio)
        if (Matches(row.codecId, codecId))
            return &row.codec;
    return nullptr;
}
