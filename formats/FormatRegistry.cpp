/*
 * Holds the table of file families and looks rows up in it. MakeRows spells the rows out, pairing
 * the texts of a family with two function pointers: the static Probe of its class and an instance
 * of Make that creates the object. Rows builds the vector at its first call and hands out that
 * same one afterwards, which lets FindByFuzzTarget return pointers into it. The class headers are
 * needed here because Make constructs complete types, while FormatRow gets by with forward
 * declarations.
 */
#include "formats/FormatRegistry.h"

#include "formats/aac/CAdts.h"
#include "formats/ac3/CAc3.h"
#include "formats/aiff/CAiff.h"
#include "formats/amr/CAmr.h"
#include "formats/ape/CMonkeysAudio.h"
#include "formats/asf/CAsf.h"
#include "formats/avi/CAvi.h"
#include "formats/dsd/CDsd.h"
#include "formats/dts/CDts.h"
#include "formats/flac/CFlac.h"
#include "formats/flv/CFlv.h"
#include "formats/isom/CIsoMedia.h"
#include "formats/matroska/CMatroska.h"
#include "formats/mpeg/CMp3.h"
#include "formats/mpegps/CMpegPs.h"
#include "formats/mpegts/CMpegTs.h"
#include "formats/musepack/CMusepack.h"
#include "formats/ogg/COgm.h"
#include "formats/tta/CTta.h"
#include "formats/wave/CWave.h"
#include "formats/wavpack/CWavPack.h"

namespace
{
// Gives each format class a plain function that fits FormatRow's make pointer, since the address
// of a constructor cannot be taken. The caller owns the object returned.
template <class Format>
std::unique_ptr<CFormat> Make(CMediaInfo* info)
{
    return std::unique_ptr<CFormat>(new Format(info));
}

// A row's position is its rank in probing: moved forward, a row with a loose probe may take files
// that a later one would have recognised.
std::vector<FormatRow> MakeRows()
{
    // The values are matched to FormatRow's members by position. types and mimeTypes have the same
    // C++ type, so swapping them still compiles, as does pairing the Probe of one class with the
    // Make of another. The rows keep bare pointers to their texts, which string literals keep
    // valid for the whole run. A family may have several filters: Ogg lists "ogm" under one label
    // and five more extensions under a second.
    return {
        {"AVI", "avi", {"AVI Video"}, {{"Fichiers AVI", {"avi"}}}, {"video/x-msvideo", "video/avi"},
         CAvi::Probe, Make<CAvi>},
        {"Ogg", "ogm", {"OGG Movie", "OGG Audio"},
         {{"Fichiers Ogg Media", {"ogm"}}, {"Fichiers Ogg", {"ogg", "ogv", "oga", "opus", "spx"}}},
         {"video/x-ogm+ogg", "video/ogg", "audio/ogg", "audio/x-vorbis+ogg", "audio/x-opus+ogg",
          "audio/x-speex+ogg"},
         COgm::Probe, Make<COgm>},
        {"ASF", "asf", {"ASF Video", "ASF Audio"}, {{"Fichiers Windows Media", {"wmv", "wma", "asf"}}},
         {"video/x-ms-wmv", "audio/x-ms-wma", "video/x-ms-asf", "application/vnd.ms-asf"}, CAsf::Probe,
         Make<CAsf>},
        {"FLAC", "flac", {"FLAC Audio"}, {{"Fichiers FLAC", {"flac"}}}, {"audio/flac", "audio/x-flac"},
         CFlac::Probe, Make<CFlac>},
        {"WAVE", "wave", {"WAVE Audio"}, {{"Fichiers WAV", {"wav"}}}, {"audio/x-wav", "audio/wav"}, CWave::Probe,
         Make<CWave>},
        {"AIFF", "aiff", {"AIFF Audio"}, {{"Fichiers AIFF", {"aif", "aiff", "aifc"}}},
         {"audio/x-aiff", "audio/aiff", "audio/x-aifc"}, CAiff::Probe, Make<CAiff>},
        {"Matroska", "matroska", {"Matroska Video", "Matroska Audio", "WebM Video", "WebM Audio"},
         {{"Fichiers Matroska et WebM", {"mkv", "mka", "webm"}}},
         {"video/x-matroska", "audio/x-matroska", "video/webm", "audio/webm"}, CMatroska::Probe,
         Make<CMatroska>},
        {"MP4 / QuickTime", "iso", {"MP4 Video", "MP4 Audio", "QuickTime Video", "QuickTime Audio"},
         {{"Fichiers MP4 et QuickTime", {"mp4", "m4a", "m4v", "m4b", "mov", "3gp"}}},
         {"video/mp4", "audio/mp4", "audio/x-m4a", "audio/x-m4b", "video/x-m4v", "video/quicktime", "video/3gpp"},
         CIsoMedia::Probe, Make<CIsoMedia>},
        {"WavPack", "wavpack", {"WavPack Audio"}, {{"Fichiers WavPack", {"wv"}}}, {"audio/x-wavpack", "audio/wavpack"},
         CWavPack::Probe, Make<CWavPack>},
        {"Monkey's Audio", "ape", {"Monkey's Audio"}, {{"Fichiers Monkey's Audio", {"ape"}}},
         {"audio/x-ape", "audio/ape"}, CMonkeysAudio::Probe, Make<CMonkeysAudio>},
        {"Musepack", "musepack", {"Musepack Audio"}, {{"Fichiers Musepack", {"mpc", "mp+", "mpp"}}},
         {"audio/x-musepack"}, CMusepack::Probe, Make<CMusepack>},
        {"TTA", "tta", {"TTA Audio"}, {{"Fichiers TTA", {"tta"}}}, {"audio/x-tta"}, CTta::Probe, Make<CTta>},
        {"DSD", "dsd", {"DSD Audio"}, {{"Fichiers DSD", {"dsf", "dff"}}}, {"audio/x-dsf", "audio/x-dff"}, CDsd::Probe,
         Make<CDsd>},
        {"MPEG program stream", "mpegps", {"MPEG-PS Video", "MPEG-PS Audio"},
         {{"Fichiers MPEG-PS", {"mpg", "mpeg", "vob", "m2p"}}}, {"video/mpeg", "video/x-mpeg", "video/mp2p"},
         CMpegPs::Probe, Make<CMpegPs>},
        {"MPEG transport stream", "mpegts", {"MPEG-TS Video", "MPEG-TS Audio"},
         {{"Fichiers MPEG-TS", {"ts", "m2ts", "mts", "m2t"}}}, {"video/mp2t", "video/vnd.dlna.mpeg-tts"},
         CMpegTs::Probe, Make<CMpegTs>},
        {"FLV", "flv", {"FLV Video", "FLV Audio"}, {{"Fichiers FLV", {"flv"}}}, {"video/x-flv"}, CFlv::Probe,
         Make<CFlv>},
        {"AMR", "amr", {"AMR Audio"}, {{"Fichiers AMR", {"amr", "awb"}}}, {"audio/amr", "audio/amr-wb"}, CAmr::Probe,
         Make<CAmr>},
        // Streams of frames found by a sync word, each confirmed by the
        // frames that follow it.
        {"AAC (ADTS)", "aac", {"AAC Audio"}, {{"Fichiers AAC", {"aac", "adts"}}}, {"audio/aac", "audio/aacp"},
         CAdts::Probe, Make<CAdts>},
        {"AC-3", "ac3", {"AC-3 Audio", "E-AC-3 Audio"}, {{"Fichiers AC-3", {"ac3", "eac3", "ec3"}}},
         {"audio/ac3", "audio/eac3"}, CAc3::Probe, Make<CAc3>},
        {"DTS", "dts", {"DTS Audio"}, {{"Fichiers DTS", {"dts", "dtshd"}}}, {"audio/vnd.dts", "audio/vnd.dts.hd"},
         CDts::Probe, Make<CDts>},
        {"MPEG audio", "mp3", {"MPEG Audio"}, {{"Fichiers Mpeg Audio", {"mp3", "mpa", "mp2"}}}, {"audio/mpeg"},
         CMp3::Probe, Make<CMp3>},
    };
}
}

const std::vector<FormatRow>& FormatRegistry::Rows()
{
    // Built once, never changed: safe to read from any thread.
    static const std::vector<FormatRow> rows = MakeRows();
    // Callers may keep this reference, or pointers to rows, until the program's statics are
    // destroyed, because the vector is never resized.
    return rows;
}

// Compares the whole name, case included, with fuzzTarget and not with the family's display name:
// "iso" finds the MP4 row, "MP4" finds nothing.
const FormatRow* FormatRegistry::FindByFuzzTarget(const std::string& name)
{
    // row has to be a reference: the address of a copy would dangle after the return.
    for (const FormatRow& row : Rows())
    {
        // std::string compares the characters here, not the pointers, so fuzzTarget must not be
        // null in any row.
        if (name == row.fuzzTarget)
            return &row;
    }
    return nullptr;
}
