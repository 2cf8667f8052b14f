#include "formats/isom/CIsoMedia.h"

#include <cstring>
#include <limits>
#include <string>
#include <vector>


#include "formats/codecs/AudioCodecTable.h"
#include "formats/io/ByteOrder.h"
#include "formats/flac/FlacStreamInfoBlock.h"
#include "formats/io/Rounding.h"
#include "formats/isom/EsDescriptor.h"
#include "formats/isom/IsoBoxReader.h"
#include "formats/mpeg/MpegFrameHeader.h"
#include "formats/codecs/VideoCodecTable.h"
#include "model/AudioTrack.h"
#include "model/CMediaInfo.h"

namespace
{
using Rounding::Kbps;
using Rounding::RoundSeconds;

using ByteOrder::Be16;
using ByteOrder::Be32;
using ByteOrder::Be64;

// More tracks than this in one movie is no real file; the rest are ignored
// so that the record stays small.
const size_t kMaxTracks = 1024;
// Sample size tables are summed up to this many entries (a day of video at
// 120 fps is ten million); a longer table leaves the bitrate unknown.
const uint64_t kMaxSizeEntries = 1u << 26;
// Boxes looked at from the start of the file when Open meets a file that
// does not start with "ftyp" or "moov".
const int kOpenWalk = 64;

// Everything read about one track.
struct Track
{
    uint32_t id = 0;
    char handler[5] = {};
    char entry[5] = {};          // sample entry type, the codec's code
    uint32_t stsdVersion = 0;
    uint64_t headerDuration = 0; // tkhd, in the movie's time scale, edits applied
    uint32_t mediaScale = 0;     // mdhd
    uint64_t mediaDuration = 0;  // mdhd, in the media time scale
    uint64_t sampleCount = 0;    // stsz / stz2
    uint64_t sampleBytes = 0;
    bool sizesKnown = false;
    // Visual sample entry
    uint16_t width = 0;
    uint16_t height = 0;
    // Audio sample entry and its boxes
    uint16_t channels = 0;
    uint32_t sampleRate = 0;
    uint32_t bitsPerSample = 0;
    bool floatSamples = false;
    bool hasEsds = false;
    EsDescriptor esds;
    uint32_t btrtAverage = 0;
    uint64_t firstChunk = 0;     // stco / co64: where the first sample lies
    // Fragments: defaults from trex, sums from the trun boxes.
    uint32_t defaultDuration = 0;
    uint32_t defaultSize = 0;
    uint64_t fragmentSamples = 0;
    uint64_t fragmentDuration = 0;
    uint64_t fragmentBytes = 0;
    bool chapters = false;  // referred to by another track's "chap"
};

bool SameCode(const char* a, const char* b)
{
    return std::memcmp(a, b, 4) == 0;
}

// A four-character code for a codec text: characters a text cannot show
// become '?'.
std::string Printable(const char* code)
{
    std::string text;
    for (int i = 0; i < 4; ++i)
    {
        const unsigned char c = static_cast<unsigned char>(code[i]);
        text += (c < 0x20 || c == 0x7F) ? '?' : static_cast<char>(c);
    }
    return text;
}

class MovieReader
{
public:
    MovieReader(IsoBoxReader& boxes) : reader(boxes) {}

    void ReadMovie(const IsoBox& moov);
    void ReadFragment(const IsoBox& moof);

    std::vector<Track> tracks;
    uint32_t movieScale = 0;
    uint64_t movieDuration = 0;
    uint64_t fragmentDuration = 0;  // mehd, in the movie's time scale
    bool fragmented = false;

private:
    // Reads up to count bytes of a box's payload from offset; the rest zero.
    size_t Payload(const IsoBox& box, uint64_t offset, unsigned char* buffer, size_t count)
    {
        if (offset > box.DataSize())
        {
            std::memset(buffer, 0, count);
            return 0;
        }
        return reader.Read(box.dataStart + offset, box.end, buffer, count);
    }
    // Visits the children of parent. In a file cut short, a box that the
    // cut runs through is visited only when it holds boxes of its own: the
    // fields of a cut leaf would read as zeros where the file had values.
    template <class Visit>
    void Children(const IsoBox& parent, Visit visit)
    {
        IsoBox child;
        uint64_t position = parent.dataStart;
        while (reader.ReadHeader(position, parent.end, child))
        {
            if (!child.cut || IsContainer(child))
                visit(child);
            position = child.end;
        }
    }
    static bool IsContainer(const IsoBox& box)
    {
        static const char* const kContainers[] = {"moov", "trak", "mdia", "minf", "stbl", "mvex", "tref",
                                                  "moof", "traf"};
        for (const char* type : kContainers)
            if (box.Is(type))
                return true;
        return false;
    }

    void ReadTrack(const IsoBox& trak);
    void ReadMedia(const IsoBox& mdia, Track& track);
    void ReadSampleTable(const IsoBox& stbl, Track& track);
    void ReadSampleEntry(const IsoBox& entry, Track& track);
    void ReadOriginalFormat(const IsoBox& entry, uint64_t boxesAt, Track& track);
    void ReadAudioBoxes(const IsoBox& parent, Track& track, int depth);
    void ReadSampleSizes(const IsoBox& box, Track& track);
    void ReadTrackFragment(const IsoBox& traf);
    Track* FindTrack(uint32_t id);

    IsoBoxReader& reader;
    std::vector<uint32_t> chapterIds;
};

// mvhd and mdhd share their layout up to the duration: version and flags,
// creation and modification times (32 or 64 bits), time scale, duration.
void ReadTimes(const unsigned char* bytes, uint32_t& scale, uint64_t& duration)
{
    if (bytes[0] == 1)
    {
        scale = Be32(bytes + 20);
        duration = Be64(bytes + 24);
        if (duration == UINT64_MAX)
            duration = 0;
    }
    else
    {
        scale = Be32(bytes + 12);
        duration = Be32(bytes + 16);
        if (duration == UINT32_MAX)
            duration = 0;
    }
}

void MovieReader::ReadMovie(const IsoBox& moov)
{
    Children(moov, [&](const IsoBox& box) {
        unsigned char bytes[32];
        if (box.Is("mvhd"))
        {
            Payload(box, 0, bytes, sizeof bytes);
            ReadTimes(bytes, movieScale, movieDuration);
        }
        else if (box.Is("trak") && tracks.size() < kMaxTracks)
            ReadTrack(box);
        else if (box.Is("mvex"))
        {
            fragmented = true;
            Children(box, [&](const IsoBox& child) {
                if (child.Is("mehd"))
                {
                    Payload(child, 0, bytes, 12);
                    fragmentDuration = bytes[0] == 1 ? Be64(bytes + 4) : Be32(bytes + 4);
                }
                else if (child.Is("trex"))
                {
                    // version/flags, track_ID, default description index,
                    // duration, size, flags
                    Payload(child, 0, bytes, 20);
                    if (Track* track = FindTrack(Be32(bytes + 4)))
                    {
                        track->defaultDuration = Be32(bytes + 12);
                        track->defaultSize = Be32(bytes + 16);
                    }
                }
            });
        }
    });
    for (Track& track : tracks)
        for (uint32_t id : chapterIds)
            if (track.id == id)
                track.chapters = true;
}

Track* MovieReader::FindTrack(uint32_t id)
{
    for (Track& track : tracks)
        if (track.id == id)
            return &track;
    return nullptr;
}

void MovieReader::ReadTrack(const IsoBox& trak)
{
    Track track;
    Children(trak, [&](const IsoBox& box) {
        unsigned char bytes[36];
        if (box.Is("tkhd"))
        {
            // version/flags, creation, modification, track_ID, reserved, duration
            Payload(box, 0, bytes, sizeof bytes);
            if (bytes[0] == 1)
            {
                track.id = Be32(bytes + 20);
                track.headerDuration = Be64(bytes + 28);
                if (track.headerDuration == UINT64_MAX)
                    track.headerDuration = 0;
            }
            else
            {
                track.id = Be32(bytes + 12);
                track.headerDuration = Be32(bytes + 20);
                if (track.headerDuration == UINT32_MAX)
                    track.headerDuration = 0;
            }
        }
        else if (box.Is("mdia"))
            ReadMedia(box, track);
        else if (box.Is("tref"))
        {
            IsoBox chap;
            if (reader.FindChild(box, "chap", chap))
                for (uint64_t offset = 0; offset + 4 <= chap.DataSize() && chapterIds.size() < kMaxTracks;
                     offset += 4)
                {
                    Payload(chap, offset, bytes, 4);
                    chapterIds.push_back(Be32(bytes));
                }
        }
    });
    tracks.push_back(track);
}

void MovieReader::ReadMedia(const IsoBox& mdia, Track& track)
{
    Children(mdia, [&](const IsoBox& box) {
        unsigned char bytes[32];
        if (box.Is("mdhd"))
        {
            Payload(box, 0, bytes, sizeof bytes);
            ReadTimes(bytes, track.mediaScale, track.mediaDuration);
        }
        else if (box.Is("hdlr"))
        {
            // version/flags, pre_defined (QuickTime's component type), handler type
            Payload(box, 0, bytes, 12);
            std::memcpy(track.handler, bytes + 8, 4);
        }
        else if (box.Is("minf"))
        {
            IsoBox stbl;
            if (reader.FindChild(box, "stbl", stbl))
                ReadSampleTable(stbl, track);
        }
    });
}

void MovieReader::ReadSampleTable(const IsoBox& stbl, Track& track)
{
    Children(stbl, [&](const IsoBox& box) {
        if (box.Is("stsd"))
        {
            // version/flags, entry count, then the entries: the first one
            // describes the track.
            unsigned char bytes[8];
            Payload(box, 0, bytes, sizeof bytes);
            track.stsdVersion = bytes[0];
            IsoBox entry;
            if (Be32(bytes + 4) > 0 && reader.ReadHeader(box.dataStart + 8, box.end, entry))
            {
                std::memcpy(track.entry, entry.type, 4);
                ReadSampleEntry(entry, track);
            }
        }
        else if (box.Is("stsz") || box.Is("stz2"))
            ReadSampleSizes(box, track);
        else if (box.Is("stco") || box.Is("co64"))
        {
            // version/flags, entry count, offsets of 32 or 64 bits
            unsigned char bytes[16];
            Payload(box, 0, bytes, sizeof bytes);
            if (Be32(bytes + 4) > 0)
                track.firstChunk = box.Is("co64") ? Be64(bytes + 8) : Be32(bytes + 8);
        }
    });
}

// An encrypted entry (encv, enca) keeps the code of the codec in
// sinf/frma; the entry's own fields and boxes are those of that codec.
void MovieReader::ReadOriginalFormat(const IsoBox& entry, uint64_t boxesAt, Track& track)
{
    if (entry.DataSize() <= boxesAt)
        return;
    IsoBox inner = entry;
    inner.dataStart = entry.dataStart + boxesAt;
    IsoBox sinf;
    IsoBox frma;
    unsigned char code[4];
    if (reader.FindChild(inner, "sinf", sinf) && reader.FindChild(sinf, "frma", frma) &&
        Payload(frma, 0, code, 4) == 4)
        std::memcpy(track.entry, code, 4);
}

void MovieReader::ReadSampleEntry(const IsoBox& entry, Track& track)
{
    unsigned char bytes[64];
    Payload(entry, 0, bytes, sizeof bytes);
    if (entry.Is("encv"))
        ReadOriginalFormat(entry, 78, track);
    else if (entry.Is("enca"))
        ReadOriginalFormat(entry, 28, track);
    if (SameCode(track.handler, "vide"))
    {
        // reserved(6) data_reference_index(2) pre_defined(2) reserved(2)
        // pre_defined(12) width(2) height(2) ... 78 bytes before the boxes
        track.width = Be16(bytes + 24);
        track.height = Be16(bytes + 26);
        if (entry.DataSize() > 78)
        {
            IsoBox inner = entry;
            inner.dataStart = entry.dataStart + 78;
            Children(inner, [&](const IsoBox& box) {
                unsigned char data[256];
                if (box.Is("esds"))
                {
                    const size_t got = Payload(box, 4, data, sizeof data);
                    track.hasEsds = track.esds.Parse(data, got);
                }
            });
        }
        return;
    }
    if (!SameCode(track.handler, "soun"))
        return;
    // reserved(6) data_reference_index(2) version(2) revision(2) vendor(4)
    // channels(2) sample size(2) compression id(2) packet size(2) rate(16.16)
    const uint16_t version = Be16(bytes + 8);
    track.channels = Be16(bytes + 16);
    track.bitsPerSample = Be16(bytes + 18);
    track.sampleRate = Be32(bytes + 24) >> 16;
    uint64_t boxesAt = 28;
    // QuickTime sound descriptions (an stsd of version 0) grow with their
    // version; ISO's version 1 audio entries keep the same 28 bytes.
    if (track.stsdVersion == 0 && version == 1)
        boxesAt += 16;  // samples per packet, bytes per packet, frame, sample
    else if (track.stsdVersion == 0 && version == 2)
    {
        // sizeOfStructOnly(4) audioSampleRate(float64) numAudioChannels(4)
        // always7F000000(4) constBitsPerChannel(4) formatSpecificFlags(4)
        // constBytesPerAudioPacket(4) constLPCMFramesPerAudioPacket(4)
        unsigned char more[36];
        Payload(entry, 28, more, sizeof more);
        uint64_t bits = Be64(more + 4);
        double rate;
        std::memcpy(&rate, &bits, sizeof rate);
        track.sampleRate = Rounding::Truncate32(rate + 0.5);
        const uint32_t channels = Be32(more + 12);
        track.channels = channels > 0xFFFF ? 0 : static_cast<uint16_t>(channels);
        track.bitsPerSample = Be32(more + 20);
        track.floatSamples = (Be32(more + 24) & 1) != 0;
        boxesAt += 36;
    }
    if (entry.DataSize() > boxesAt)
    {
        IsoBox inner = entry;
        inner.dataStart = entry.dataStart + boxesAt;
        ReadAudioBoxes(inner, track, 0);
    }
}

// The boxes of an audio sample entry, and of the "wave" box in which
// QuickTime puts them.
void MovieReader::ReadAudioBoxes(const IsoBox& parent, Track& track, int depth)
{
    Children(parent, [&](const IsoBox& box) {
        unsigned char data[256];
        if (box.Is("esds"))
        {
            const size_t got = Payload(box, 4, data, sizeof data);
            track.hasEsds = track.esds.Parse(data, got);
        }
        else if (box.Is("btrt"))
        {
            // bufferSizeDB, maxBitrate, avgBitrate
            Payload(box, 0, data, 12);
            track.btrtAverage = Be32(data + 8);
        }
        else if (box.Is("alac") && SameCode(track.entry, "alac"))
        {
            // version/flags, then the ALAC specific config: frameLength(4)
            // compatibleVersion(1) bitDepth(1) pb(1) mb(1) kb(1)
            // numChannels(1) maxRun(2) maxFrameBytes(4) avgBitRate(4) sampleRate(4)
            if (box.DataSize() >= 28)
            {
                Payload(box, 4, data, 24);
                if (data[9] != 0)
                    track.channels = data[9];
                if (Be32(data + 20) != 0)
                    track.sampleRate = Be32(data + 20);
            }
        }
        else if (box.Is("dac3") || box.Is("dec3"))
        {
            // dac3: fscod(2) bsid(5) bsmod(3) acmod(3) lfeon(1) ...
            // dec3: data_rate(13) num_ind_sub(3), then for the first
            // independent substream fscod(2) bsid(5) reserved(1) asvc(1)
            // bsmod(3) acmod(3) lfeon(1) ...
            Payload(box, 0, data, 4);
            const uint32_t bits = Be32(data);
            const bool enhanced = box.Is("dec3");
            const uint32_t fscod = enhanced ? (bits >> 14) & 3 : bits >> 30;
            const uint32_t acmod = enhanced ? (bits >> 1) & 7 : (bits >> 19) & 7;
            const uint32_t lfeon = enhanced ? bits & 1 : (bits >> 18) & 1;
            static const uint16_t kModeChannels[8] = {2, 1, 2, 3, 3, 4, 4, 5};
            static const uint32_t kRates[3] = {48000, 44100, 32000};
            if (box.DataSize() >= (enhanced ? 5u : 3u))
            {
                track.channels = static_cast<uint16_t>(kModeChannels[acmod] + lfeon);
                if (fscod < 3)
                    track.sampleRate = kRates[fscod];
            }
        }
        else if (box.Is("dfLa") && SameCode(track.entry, "fLaC"))
        {
            // version/flags, then metadata blocks; the first is STREAMINFO:
            // its 4-byte header, then its body.
            const size_t used = 8 + FlacStreamInfoBlock::kFieldsSize;
            Payload(box, 0, data, used);
            FlacStreamInfoBlock streamInfo;
            if (box.DataSize() >= used && (data[4] & 0x7F) == 0 && streamInfo.Parse(data + 8, used - 8))
            {
                if (streamInfo.sampleRate != 0)
                    track.sampleRate = streamInfo.sampleRate;
                track.channels = static_cast<uint16_t>(streamInfo.channels);
            }
        }
        else if (box.Is("wave") && depth == 0)
            ReadAudioBoxes(box, track, depth + 1);
    });
}

void MovieReader::ReadSampleSizes(const IsoBox& box, Track& track)
{
    // stsz: version/flags, sample_size, sample_count, then sizes of 32 bits
    // when sample_size is 0. stz2: version/flags, reserved(3), field_size(1),
    // sample_count, then sizes of field_size bits.
    unsigned char head[12];
    if (Payload(box, 0, head, sizeof head) < sizeof head)
        return;
    const bool compact = box.Is("stz2");
    const uint32_t constant = compact ? 0 : Be32(head + 4);
    const uint32_t fieldBits = compact ? head[7] : 32;
    const uint64_t count = Be32(head + 8);
    if (constant != 0)
    {
        track.sampleCount = count;
        track.sampleBytes = static_cast<uint64_t>(constant) * count;
        track.sizesKnown = true;
        return;
    }
    if (fieldBits != 4 && fieldBits != 8 && fieldBits != 16 && fieldBits != 32)
        return;
    // The table must lie inside the box; one that claims more entries than
    // the box holds is damaged and gives no sizes.
    const uint64_t tableBytes = (count * fieldBits + 7) / 8;
    if (count > kMaxSizeEntries || tableBytes > box.DataSize() - 12)
        return;
    uint64_t sum = 0;
    uint64_t done = 0;
    unsigned char block[BlockReader::BlockSize];
    for (uint64_t offset = 0; offset < tableBytes && done < count;)
    {
        const size_t want = tableBytes - offset < sizeof block ? static_cast<size_t>(tableBytes - offset) : sizeof block;
        if (Payload(box, 12 + offset, block, want) < want)
            return;
        for (size_t i = 0; i < want && done < count;)
        {
            if (fieldBits == 32)
                sum += Be32(block + i), i += 4, ++done;
            else if (fieldBits == 16)
                sum += Be16(block + i), i += 2, ++done;
            else if (fieldBits == 8)
                sum += block[i], i += 1, ++done;
            else
            {
                sum += block[i] >> 4;
                if (++done < count)
                    sum += block[i] & 0x0F, ++done;
                ++i;
            }
        }
        offset += want;
    }
    // Only a table that the box holds whole vouches for its count.
    track.sampleCount = count;
    track.sampleBytes = sum;
    track.sizesKnown = true;
}

void MovieReader::ReadFragment(const IsoBox& moof)
{
    Children(moof, [&](const IsoBox& box) {
        if (box.Is("traf"))
            ReadTrackFragment(box);
    });
}

void MovieReader::ReadTrackFragment(const IsoBox& traf)
{
    Track* track = nullptr;
    uint32_t defaultDuration = 0;
    uint32_t defaultSize = 0;
    Children(traf, [&](const IsoBox& box) {
        unsigned char bytes[40];
        if (box.Is("tfhd"))
        {
            // version/flags, track_ID, then the fields that the flags announce
            Payload(box, 0, bytes, sizeof bytes);
            const uint32_t flags = Be32(bytes) & 0xFFFFFF;
            track = FindTrack(Be32(bytes + 4));
            if (track == nullptr)
                return;
            defaultDuration = track->defaultDuration;
            defaultSize = track->defaultSize;
            size_t at = 8;
            if (flags & 0x1)
                at += 8;  // base_data_offset
            if (flags & 0x2)
                at += 4;  // sample_description_index
            if (flags & 0x8)
                defaultDuration = Be32(bytes + at), at += 4;
            if (flags & 0x10)
                defaultSize = Be32(bytes + at);
        }
        else if (box.Is("trun") && track != nullptr)
        {
            // version/flags, sample_count, [data_offset], [first_sample_flags],
            // then per sample [duration] [size] [flags] [composition offset]
            Payload(box, 0, bytes, 8);
            const uint32_t flags = Be32(bytes) & 0xFFFFFF;
            const uint64_t count = Be32(bytes + 4);
            uint64_t at = 8 + ((flags & 0x1) ? 4 : 0) + ((flags & 0x4) ? 4 : 0);
            const bool hasDuration = (flags & 0x100) != 0;
            const bool hasSize = (flags & 0x200) != 0;
            const uint64_t entrySize = 4 * (hasDuration + hasSize + ((flags & 0x400) != 0) + ((flags & 0x800) != 0));
            // Entries must lie inside the box.
            if (at > box.DataSize() || (entrySize > 0 && count > (box.DataSize() - at) / entrySize))
                return;
            track->fragmentSamples += count;
            if (!hasDuration)
                track->fragmentDuration += count * defaultDuration;
            if (!hasSize)
                track->fragmentBytes += count * defaultSize;
            if (!hasDuration && !hasSize)
                return;
            for (uint64_t i = 0; i < count; ++i, at += entrySize)
            {
                Payload(box, at, bytes, 8);
                if (hasDuration)
                    track->fragmentDuration += Be32(bytes);
                if (hasSize)
                    track->fragmentBytes += Be32(bytes + (hasDuration ? 4 : 0));
            }
        }
    });
}

std::string VideoCodecText(const Track& track)
{
    const std::string shown = Printable(track.entry);
    // An mp4v entry holds any MPEG visual stream; its object type tells which.
    if (SameCode(track.entry, "mp4v") && track.hasEsds)
    {
        const uint8_t type = track.esds.objectType;
        if (type >= 0x60 && type <= 0x65)
            return FormatVideoCodec(FindVideoCodec("MPG2"), shown);
        if (type == 0x6A)
            return FormatVideoCodec(FindVideoCodec("MPEG"), shown);
        if (type == 0x6C)
            return FormatVideoCodec("JPEG", shown);
    }
    // In QuickTime "jpeg" is Photo JPEG, a stream of JPEG pictures; the
    // table's row of that name is a still picture in a bitmap.
    if (SameCode(track.entry, "jpeg"))
        return FormatVideoCodec("Photo JPEG", shown);
    return FormatVideoCodec(FindVideoCodec(track.entry), shown);
}

bool IsPcm(const char* code)
{
    static const char* const kPcm[] = {"sowt", "twos", "lpcm", "in24", "in32", "raw ", "NONE"};
    for (const char* pcm : kPcm)
        if (SameCode(code, pcm))
            return true;
    return false;
}

// Codecs whose bitrate follows from rate, channels and sample width.
bool IsUncompressed(const char* code)
{
    return IsPcm(code) || SameCode(code, "fl32") || SameCode(code, "fl64") || SameCode(code, "ulaw") ||
           SameCode(code, "alaw");
}

std::string AudioCodecText(const Track& track)
{
    const char* code = track.entry;
    if (SameCode(code, "mp4a"))
    {
        // Without an esds (old QuickTime files) mp4a is AAC.
        const uint8_t type = track.hasEsds ? track.esds.objectType : 0x40;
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
        return "Inconnu (mp4a)";
    }
    struct Tagged
    {
        const char* code;
        uint16_t tag;
    };
    static const Tagged kTagged[] = {
        {".mp3", 0x0055}, {"ms\0U", 0x0055}, {"ac-3", 0x2000}, {"sac3", 0x2000}, {"Opus", 0x704F},
        {"fLaC", 0xF1AC}, {"ulaw", 0x0007},  {"alaw", 0x0006}, {"fl32", 0x0003}, {"fl64", 0x0003},
        {"dtsc", 0x2001}, {"dtsh", 0x2001},  {"dtsl", 0x2001}, {"dtse", 0x2001},
    };
    for (const Tagged& row : kTagged)
        if (SameCode(code, row.code))
            return FormatAudioCodec(FindAudioCodec(row.tag), row.tag);
    if (IsPcm(code))
    {
        const uint16_t tag = track.floatSamples ? 0x0003 : 0x0001;
        return FormatAudioCodec(FindAudioCodec(tag), tag);
    }
    struct Named
    {
        const char* code;
        const char* name;
    };
    static const Named kNamed[] = {
        {"ec-3", "E-AC-3"}, {"alac", "ALAC"},     {"samr", "AMR-NB"},    {"sawb", "AMR-WB"},
        {"ac-4", "AC-4"},   {"ima4", "IMA4 ADPCM"}, {"Qclp", "QCELP"},   {"sqcp", "QCELP"},
    };
    for (const Named& row : kNamed)
        if (SameCode(code, row.code))
            return row.name;
    return "Inconnu (" + Printable(code) + ")";
}

// MPEG audio in an ISO file (mp4a of object type 0x69 or 0x6B, ".mp3") is
// Layer I, II or III, and writers put 2 channels in every entry: the first
// frame header, four bytes at the first chunk, tells. Returns false when
// those bytes are no frame header.
bool ReadMpegAudioHeader(IsoBoxReader& reader, uint64_t position, uint16_t& tag, uint16_t& channels,
                         uint32_t& sampleRate)
{
    unsigned char h[4];
    MpegFrameHeader header;
    if (position == 0 || reader.Read(position, reader.FileLength(), h, 4) < 4 || !header.Parse(h))
        return false;
    sampleRate = header.SampleRate();
    channels = static_cast<uint16_t>(header.Channels());
    tag = header.layer == 2 ? 0x0055 : 0x0050;
    return true;
}

bool IsSubtitle(const Track& track)
{
    if (track.chapters)
        return false;
    static const char* const kHandlers[] = {"sbtl", "text", "subt", "clcp"};
    static const char* const kEntries[] = {"tx3g", "wvtt", "stpp", "c608", "c708"};
    for (const char* handler : kHandlers)
        if (SameCode(track.handler, handler))
            return true;
    for (const char* entry : kEntries)
        if (SameCode(track.entry, entry))
            return true;
    return false;
}
}

bool CIsoMedia::Probe(const FileHead& head)
{
    // The type of the first box.
    static const char* const kFirstBoxes[] = {"ftyp", "moov", "mdat", "free", "skip", "wide"};
    for (const char* type : kFirstBoxes)
    {
        if (head.Has(4, type, 4))
            return true;
    }
    return false;
}

bool CIsoMedia::Open(const FileHead&)
{
    const int64_t length = file->Length();
    if (length < 8)
        return false;
    IsoBoxReader reader(file->Source(), static_cast<uint64_t>(length));
    IsoBox box;
    if (!reader.ReadHeader(0, reader.FileLength(), box))
        return false;
    if (box.Is("ftyp") || box.Is("moov"))
        return true;
    if (!box.Is("mdat") && !box.Is("free") && !box.Is("skip") && !box.Is("wide"))
        return false;
    // Old QuickTime files have no ftyp: the movie box may come after the
    // media data. Only the headers of the top-level boxes are read.
    for (int i = 0; i < kOpenWalk; ++i)
    {
        if (!reader.ReadHeader(box.end, reader.FileLength(), box))
            return false;
        if (box.Is("moov"))
            return true;
    }
    return false;
}

bool CIsoMedia::Analyse(AnalysisProgress*)
{
    const int64_t length = file->Length();
    if (length < 8)
        return false;
    IsoBoxReader reader(file->Source(), static_cast<uint64_t>(length));
    MovieReader movie(reader);

    // Top-level walk: the file type, the (first) movie box and, for a
    // fragmented movie, the movie fragment boxes. "mdat" is stepped over.
    bool quickTime = true;  // no ftyp: a QuickTime file from before ISO
    bool haveMovie = false;
    IsoBox box;
    for (uint64_t position = 0; reader.ReadHeader(position, reader.FileLength(), box); position = box.end)
    {
        if (box.Is("ftyp") && position == 0)
        {
            unsigned char brand[4];
            reader.Read(box.dataStart, box.end, brand, sizeof brand);
            quickTime = SameCode(reinterpret_cast<const char*>(brand), "qt  ");
        }
        else if (box.Is("moov") && !haveMovie)
        {
            movie.ReadMovie(box);
            haveMovie = true;
            if (!movie.fragmented)
                break;
        }
        else if (box.Is("moof") && haveMovie && movie.fragmented)
            movie.ReadFragment(box);
    }
    if (!haveMovie)
        return false;
    // Fragments counted only in part would give a duration too short.
    if (movie.fragmented && reader.Exhausted())
        for (Track& track : movie.tracks)
            track.fragmentSamples = track.fragmentDuration = track.fragmentBytes = 0;

    // A track's duration: the track header's (edits applied, as players
    // show it), else the media header's; in a fragmented movie whose moov
    // holds no samples, the movie extends header's, else the fragments'.
    auto seconds = [&](const Track& track) -> double {
        if (track.headerDuration > 0 && movie.movieScale > 0)
            return static_cast<double>(track.headerDuration) / movie.movieScale;
        if (track.mediaDuration > 0 && track.mediaScale > 0)
            return static_cast<double>(track.mediaDuration) / track.mediaScale;
        if (movie.fragmentDuration > 0 && movie.movieScale > 0)
            return static_cast<double>(movie.fragmentDuration) / movie.movieScale;
        if (track.fragmentDuration > 0 && track.mediaScale > 0)
            return static_cast<double>(track.fragmentDuration) / track.mediaScale;
        return 0.0;
    };
    // Samples, bytes and media time of the whole track, moov and fragments.
    auto mediaSeconds = [&](const Track& track) -> double {
        if (track.mediaScale == 0)
            return 0.0;
        return static_cast<double>(track.mediaDuration + track.fragmentDuration) / track.mediaScale;
    };

    bool haveVideo = false;
    bool haveAudio = false;
    for (const Track& track : movie.tracks)
    {
        if (SameCode(track.handler, "vide") && track.entry[0] != '\0' && !haveVideo)
        {
            haveVideo = true;
            const double media = mediaSeconds(track);
            const uint64_t samples = track.sampleCount + track.fragmentSamples;
            const uint64_t bytes = track.sampleBytes + track.fragmentBytes;
            uint32_t duration = RoundSeconds(seconds(track));
            // 0 would say "no video": a clip shorter than half a second
            // shows as 1 s.
            if (duration == 0 && media > 0.0)
                duration = 1;
            info->SetDuration(duration);
            info->SetWidth(track.width);
            info->SetHeight(track.height);
            // No trustworthy sample count (a damaged or cut table): the
            // frame rate is unknown and shows as such, not as 0.
            const bool counted = track.sizesKnown || track.fragmentSamples > 0;
            info->SetFrameRate(counted && media > 0.0 ? static_cast<float>(samples / media)
                                                      : std::numeric_limits<float>::quiet_NaN());
            info->SetVideoCodec(VideoCodecText(track).c_str());
            const bool sizes = track.sizesKnown || track.fragmentSamples > 0;
            info->SetVideoBitrate(sizes && media > 0.0 ? Kbps(bytes * 8.0 / media) : 0);
        }
        else if (SameCode(track.handler, "soun") && track.entry[0] != '\0')
        {
            haveAudio = true;
            AudioTrack entry;
            std::memset(&entry, 0, sizeof entry);
            entry.SetCodec(AudioCodecText(track));
            entry.channels = track.channels;
            entry.sampleRate = track.sampleRate;
            // The decoder config of AAC knows the real rate and channels: an
            // HE-AAC entry often states the core rate, and some writers put 2
            // channels in every entry.
            if (SameCode(track.entry, "mp4a") && track.hasEsds && track.esds.objectType == 0x40)
            {
                AudioSpecificConfig config;
                if (config.Parse(track.esds.specific, track.esds.specificSize))
                {
                    if (config.sampleRate != 0)
                        entry.sampleRate = config.sampleRate;
                    if (config.channels != 0)
                        entry.channels = config.channels;
                }
            }
            const bool mpegAudio =
                SameCode(track.entry, ".mp3") || (SameCode(track.entry, "mp4a") && track.hasEsds &&
                                                  (track.esds.objectType == 0x69 || track.esds.objectType == 0x6B));
            uint16_t tag;
            uint16_t channels;
            uint32_t rate;
            if (mpegAudio && ReadMpegAudioHeader(reader, track.firstChunk, tag, channels, rate))
            {
                entry.SetCodec(FormatAudioCodec(FindAudioCodec(tag), tag));
                entry.channels = channels;
                entry.sampleRate = rate;
            }
            entry.duration = RoundSeconds(seconds(track));
            const double media = mediaSeconds(track);
            const uint64_t bytes = track.sampleBytes + track.fragmentBytes;
            if (IsUncompressed(track.entry))
            {
                // Uncompressed: the sample size tables of QuickTime count
                // frames, not bytes.
                uint32_t bits = track.bitsPerSample;
                if (SameCode(track.entry, "in24"))
                    bits = 24;
                else if (SameCode(track.entry, "in32") || SameCode(track.entry, "fl32"))
                    bits = 32;
                else if (SameCode(track.entry, "fl64"))
                    bits = 64;
                else if (SameCode(track.entry, "ulaw") || SameCode(track.entry, "alaw"))
                    bits = 8;
                entry.bitrate = Kbps(static_cast<double>(entry.sampleRate) * entry.channels * bits);
            }
            else if (track.hasEsds && track.esds.avgBitrate != 0)
                entry.bitrate = Kbps(track.esds.avgBitrate);
            else if (track.btrtAverage != 0)
                entry.bitrate = Kbps(track.btrtAverage);
            else if ((track.sizesKnown || track.fragmentSamples > 0) && media > 0.0)
                entry.bitrate = Kbps(bytes * 8.0 / media);
            const uint32_t index = info->AddAudioTrack();
            info->SetAudioTrack(index, entry);
        }
        else if (IsSubtitle(track))
            ++info->subtitleCount;
    }
    if (!haveVideo && !haveAudio)
        return false;
    if (quickTime)
        info->SetType(haveVideo ? "QuickTime Video" : "QuickTime Audio");
    else
        info->SetType(haveVideo ? "MP4 Video" : "MP4 Audio");
    return true;
}
