#include "formats/isom/MovieReader.h"

#include <algorithm>
#include <cstring>

#include "formats/flac/FlacStreamInfoBlock.h"
#include "formats/io/ByteOrder.h"
#include "formats/io/Rounding.h"
#include "formats/tags/TagText.h"
#include "formats/isom/IlstItem.h"
#include "formats/isom/IsoLanguage.h"
#include "formats/isom/QuickTimeText.h"

namespace
{
using ByteOrder::Be16;
using ByteOrder::Be32;
using ByteOrder::Be64;

// More tracks than this in one movie is no real file; the rest are ignored
// so that the record stays small.
const size_t kMaxTracks = 1024;
// Two durations agree when they differ by less than a second or a tenth.
bool Agree(double a, double b)
{
    const double larger = a > b ? a : b;
    const double gap = a > b ? a - b : b - a;
    return a > 0.0 && b > 0.0 && (gap < 1.0 || gap < larger / 10.0);
}

double Ratio(uint64_t duration, uint32_t scale)
{
    return scale > 0 ? static_cast<double>(duration) / scale : 0.0;
}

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
}

// clang-format off
const MovieReader::BoxRow MovieReader::kFileBoxes[] = {
    {"ftyp", &MovieReader::ReadFileType, nullptr, true},
    {"moov", &MovieReader::ReadMovie, nullptr, true},
    {"moof", &MovieReader::ReadFragment, nullptr, true},
    {"styp", &MovieReader::ReadSegmentType, nullptr, true},
    {nullptr, nullptr, nullptr, false},
};

const MovieReader::BoxRow MovieReader::kMovieBoxes[] = {
    {"mvhd", &MovieReader::ReadMovieHeader, nullptr, false},
    {"trak", &MovieReader::ReadTrack, nullptr, true},
    {"mvex", &MovieReader::ReadMovieExtends, nullptr, true},
    {"udta", &MovieReader::ReadUserData, nullptr, false},
    {nullptr, nullptr, nullptr, false},
};

const MovieReader::BoxRow MovieReader::kMovieExtendsBoxes[] = {
    {"mehd", &MovieReader::ReadMovieExtendsHeader, nullptr, false},
    {"trex", &MovieReader::ReadTrackExtends, nullptr, false},
    {nullptr, nullptr, nullptr, false},
};

const MovieReader::BoxRow MovieReader::kTrackBoxes[] = {
    {"tkhd", &MovieReader::ReadTrackHeader, nullptr, false},
    {"mdia", nullptr, kMediaBoxes, true},
    {"tref", &MovieReader::ReadTrackReference, nullptr, true},
    {"udta", &MovieReader::ReadTrackUserData, nullptr, false},
    {nullptr, nullptr, nullptr, false},
};

const MovieReader::BoxRow MovieReader::kMediaBoxes[] = {
    {"mdhd", &MovieReader::ReadMediaHeader, nullptr, false},
    {"hdlr", &MovieReader::ReadHandler, nullptr, false},
    {"minf", &MovieReader::ReadMediaInformation, nullptr, true},
    {nullptr, nullptr, nullptr, false},
};

const MovieReader::BoxRow MovieReader::kSampleTableBoxes[] = {
    {"stsd", &MovieReader::ReadSampleDescription, nullptr, false},
    {"stsz", &MovieReader::ReadSampleSizes, nullptr, false},
    {"stz2", &MovieReader::ReadSampleSizes, nullptr, false},
    {"stco", &MovieReader::ReadChunkOffsets, nullptr, false},
    {"co64", &MovieReader::ReadChunkOffsets, nullptr, false},
    {nullptr, nullptr, nullptr, false},
};

const MovieReader::BoxRow MovieReader::kVisualEntryBoxes[] = {
    {"esds", &MovieReader::ReadEsds, nullptr, false},
    {nullptr, nullptr, nullptr, false},
};

// The boxes of an audio sample entry and, from the second row on, those of
// the "wave" box in which QuickTime puts them: a wave inside a wave is not
// read.
const MovieReader::BoxRow MovieReader::kAudioEntryBoxes[] = {
    {"wave", nullptr, kAudioEntryBoxes + 1, false},
    {"esds", &MovieReader::ReadEsds, nullptr, false},
    {"btrt", &MovieReader::ReadBitrate, nullptr, false},
    {"alac", &MovieReader::ReadAlacConfig, nullptr, false},
    {"dac3", &MovieReader::ReadAc3Config, nullptr, false},
    {"dec3", &MovieReader::ReadAc3Config, nullptr, false},
    {"dfLa", &MovieReader::ReadFlacConfig, nullptr, false},
    {"ddts", &MovieReader::ReadDtsConfig, nullptr, false},
    {"dmlp", &MovieReader::ReadMlpConfig, nullptr, false},
    {nullptr, nullptr, nullptr, false},
};

const MovieReader::BoxRow MovieReader::kFragmentBoxes[] = {
    {"traf", &MovieReader::ReadTrackFragment, nullptr, true},
    {nullptr, nullptr, nullptr, false},
};

const MovieReader::BoxRow MovieReader::kTrackFragmentBoxes[] = {
    {"tfhd", &MovieReader::ReadTrackFragmentHeader, nullptr, false},
    {"trun", &MovieReader::ReadTrackRun, nullptr, false},
    {nullptr, nullptr, nullptr, false},
};
// clang-format on

bool MovieReader::ReadFile()
{
    IsoBox file = {};
    file.end = reader.FileLength();
    Scope scope;
    Walk(file, kFileBoxes, scope);
    if (!haveMovie)
        return false;
    // Fragments counted only in part would give a duration too short.
    if (fragmented && (reader.Exhausted() || budgetSpent))
        for (IsoTrack& track : tracks)
            track.fragmentSamples = track.fragmentDuration = track.fragmentBytes = 0;
    return true;
}

double MovieReader::Seconds(const IsoTrack& track) const
{
    const double longest = static_cast<double>(reader.DeclaredLength()) / Rounding::kMinBytesPerSecond;
    const double header = Ratio(track.headerDuration, movieScale);
    const double media = Ratio(track.mediaDuration, track.mediaScale);
    const double movie = Ratio(movieDuration, movieScale);
    double witnesses[4] = {};
    size_t count = 0;
    if (fragmented)
    {
        witnesses[count++] = Ratio(fragmentDuration, movieScale);
        if (track.fragmentDuration > 0)
            witnesses[count++] = track.MediaSeconds();
    }
    // A track header that neither the media header nor the movie header
    // confirms gives way to those two when they agree.
    const bool headerAlone = !Agree(header, media) && !Agree(header, movie) && Agree(media, movie);
    if (!headerAlone)
        witnesses[count++] = header;
    witnesses[count++] = media;
    for (size_t i = 0; i < count; ++i)
        if (witnesses[i] > 0.0 && witnesses[i] <= longest)
            return witnesses[i];
    return 0.0;
}

bool MovieReader::Backed(uint64_t count) const
{
    return count <= reader.FileLength();
}

template <class Take>
bool MovieReader::ForEachEntry(const IsoBox& box, uint64_t offset, uint64_t count, size_t entrySize, Take take)
{
    if (count > entryBudget)
    {
        entryBudget = 0;
        budgetSpent = true;
        return false;
    }
    entryBudget -= count;
    unsigned char block[BlockReader::BlockSize];
    const size_t perBlock = sizeof block / entrySize;
    for (uint64_t done = 0; done < count;)
    {
        const size_t entries = count - done < perBlock ? static_cast<size_t>(count - done) : perBlock;
        const size_t want = entries * entrySize;
        if (Payload(box, offset + done * entrySize, block, want) < want)
            return false;
        for (size_t i = 0; i < entries; ++i)
            take(done + i, block + i * entrySize);
        done += entries;
    }
    return true;
}

void MovieReader::Walk(const IsoBox& parent, const BoxRow* table, Scope& scope)
{
    IsoBox child;
    for (uint64_t position = parent.dataStart; reader.ReadHeader(position, parent.end, child); position = child.end)
    {
        const BoxRow* row = table;
        while (row->type != nullptr && !child.Is(row->type))
            ++row;
        if (row->type == nullptr || (child.cut && !row->readCut))
            continue;
        if (row->read == nullptr)
            Walk(child, row->children, scope);
        else if (!(this->*row->read)(child, scope))
            return;
    }
}

size_t MovieReader::Payload(const IsoBox& box, uint64_t offset, unsigned char* buffer, size_t count)
{
    if (offset > box.DataSize())
    {
        std::memset(buffer, 0, count);
        return 0;
    }
    return reader.Read(box.dataStart + offset, box.end, buffer, count);
}

IsoTrack* MovieReader::FindTrack(uint32_t id)
{
    for (IsoTrack& track : tracks)
        if (track.id == id)
            return &track;
    return nullptr;
}

// Only a file type box at the start of the file names the brand.
bool MovieReader::ReadFileType(const IsoBox& box, Scope&)
{
    if (box.start == 0)
    {
        unsigned char brand[4];
        reader.Read(box.dataStart, box.end, brand, sizeof brand);
        quickTime = std::memcmp(brand, "qt  ", 4) == 0;
    }
    return true;
}

// The first movie box is read. The fragments of a fragmented movie follow
// it; after the movie of another, only the top-level headers are read, to
// find a box that the file cuts short.
bool MovieReader::ReadMovie(const IsoBox& box, Scope& scope)
{
    if (haveMovie)
        return true;
    // The movie box behind the media, at the end of a file as most writers
    // leave it: its headers and tables in one request.
    reader.Prefetch(box);
    Walk(box, kMovieBoxes, scope);
    for (IsoTrack& track : tracks)
        for (uint32_t id : chapterIds)
            if (track.id == id)
                track.chapters = true;
    haveMovie = true;
    return true;
}

bool MovieReader::ReadFragment(const IsoBox& box, Scope& scope)
{
    if (haveMovie && fragmented)
    {
        fragmentsMet = true;
        Walk(box, kFragmentBoxes, scope);
    }
    segment = segment || !haveMovie;
    return true;
}

bool MovieReader::ReadSegmentType(const IsoBox&, Scope&)
{
    segment = segment || !haveMovie;
    return true;
}

bool MovieReader::ReadMovieHeader(const IsoBox& box, Scope&)
{
    unsigned char bytes[32];
    Payload(box, 0, bytes, sizeof bytes);
    ReadTimes(bytes, movieScale, movieDuration);
    return true;
}

bool MovieReader::ReadTrack(const IsoBox& box, Scope&)
{
    if (tracks.size() >= kMaxTracks)
        return true;
    IsoTrack track;
    Scope inner;
    inner.track = &track;
    Walk(box, kTrackBoxes, inner);
    tracks.push_back(track);
    return true;
}

bool MovieReader::ReadMovieExtends(const IsoBox& box, Scope& scope)
{
    fragmented = true;
    Walk(box, kMovieExtendsBoxes, scope);
    return true;
}

bool MovieReader::ReadMovieExtendsHeader(const IsoBox& box, Scope&)
{
    // version/flags, fragment_duration of 32 or 64 bits
    unsigned char bytes[12];
    Payload(box, 0, bytes, sizeof bytes);
    fragmentDuration = bytes[0] == 1 ? Be64(bytes + 4) : Be32(bytes + 4);
    return true;
}

bool MovieReader::ReadTrackExtends(const IsoBox& box, Scope&)
{
    // version/flags, track_ID, default description index, duration, size,
    // flags
    unsigned char bytes[20];
    Payload(box, 0, bytes, sizeof bytes);
    if (IsoTrack* track = FindTrack(Be32(bytes + 4)))
    {
        track->defaultDuration = Be32(bytes + 12);
        track->defaultSize = Be32(bytes + 16);
    }
    return true;
}

bool MovieReader::ReadTrackHeader(const IsoBox& box, Scope& scope)
{
    // version/flags, creation, modification, track_ID, reserved, duration
    unsigned char bytes[36];
    Payload(box, 0, bytes, sizeof bytes);
    IsoTrack& track = *scope.track;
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
    return true;
}

// The track IDs of the first "chap" reference: those tracks hold chapters.
bool MovieReader::ReadTrackReference(const IsoBox& box, Scope&)
{
    IsoBox chap;
    if (reader.FindChild(box, "chap", chap))
        for (uint64_t offset = 0; offset + 4 <= chap.DataSize() && chapterIds.size() < kMaxTracks; offset += 4)
        {
            unsigned char bytes[4];
            Payload(chap, offset, bytes, sizeof bytes);
            chapterIds.push_back(Be32(bytes));
        }
    return true;
}

bool MovieReader::ReadMediaHeader(const IsoBox& box, Scope& scope)
{
    // The times, then pad(1) and the language(15) at 20 (version 0) or 32
    // (version 1).
    unsigned char bytes[34];
    const size_t got = Payload(box, 0, bytes, sizeof bytes);
    ReadTimes(bytes, scope.track->mediaScale, scope.track->mediaDuration);
    const size_t at = bytes[0] == 1 ? 32 : 20;
    if (got >= at + 2)
        scope.track->language = IsoLanguage::Name(Be16(bytes + at));
    return true;
}

bool MovieReader::ReadHandler(const IsoBox& box, Scope& scope)
{
    // version/flags, pre_defined (QuickTime's component type), handler type
    unsigned char bytes[12];
    Payload(box, 0, bytes, sizeof bytes);
    std::memcpy(scope.track->handler, bytes + 8, 4);
    return true;
}

// Only the first sample table of the media information is read.
bool MovieReader::ReadMediaInformation(const IsoBox& box, Scope& scope)
{
    IsoBox stbl;
    if (reader.FindChild(box, "stbl", stbl))
        Walk(stbl, kSampleTableBoxes, scope);
    return true;
}

bool MovieReader::ReadSampleDescription(const IsoBox& box, Scope& scope)
{
    // version/flags, entry count, then the entries: the first one
    // describes the track.
    IsoTrack& track = *scope.track;
    unsigned char bytes[8];
    Payload(box, 0, bytes, sizeof bytes);
    track.stsdVersion = bytes[0];
    IsoBox entry;
    if (Be32(bytes + 4) > 0 && reader.ReadHeader(box.dataStart + 8, box.end, entry))
    {
        std::memcpy(track.entry, entry.type, 4);
        ReadSampleEntry(entry, track);
    }
    return true;
}

bool MovieReader::ReadChunkOffsets(const IsoBox& box, Scope& scope)
{
    // version/flags, entry count, offsets of 32 or 64 bits
    unsigned char bytes[16];
    Payload(box, 0, bytes, sizeof bytes);
    if (Be32(bytes + 4) > 0)
        scope.track->firstChunk = box.Is("co64") ? Be64(bytes + 8) : Be32(bytes + 8);
    return true;
}

// An encrypted entry (encv, enca) keeps the code of the codec in
// sinf/frma; the entry's own fields and boxes, which start boxesAt bytes
// into it, are those of that codec.
void MovieReader::ReadOriginalFormat(const IsoBox& entry, uint64_t boxesAt, IsoTrack& track)
{
    if (!entry.Is("encv") && !entry.Is("enca"))
        return;
    track.encrypted = true;
    if (entry.DataSize() <= boxesAt)
        return;
    IsoBox inner = entry;
    inner.dataStart = entry.dataStart + boxesAt;
    IsoBox sinf;
    IsoBox frma;
    unsigned char code[4];
    if (reader.FindChild(inner, "sinf", sinf) && reader.FindChild(sinf, "frma", frma) && Payload(frma, 0, code, 4) == 4)
        std::memcpy(track.entry, code, 4);
}

void MovieReader::WalkEntryBoxes(const IsoBox& entry, uint64_t boxesAt, const BoxRow* table, IsoTrack& track)
{
    if (entry.DataSize() <= boxesAt)
        return;
    IsoBox inner = entry;
    inner.dataStart = entry.dataStart + boxesAt;
    Scope scope;
    scope.track = &track;
    Walk(inner, table, scope);
}

void MovieReader::ReadSampleEntry(const IsoBox& entry, IsoTrack& track)
{
    unsigned char bytes[64];
    Payload(entry, 0, bytes, sizeof bytes);
    if (track.HandlerIs("vide"))
    {
        // reserved(6) data_reference_index(2) pre_defined(2) reserved(2)
        // pre_defined(12) width(2) height(2) ... 78 bytes before the boxes
        track.width = Be16(bytes + 24);
        track.height = Be16(bytes + 26);
        ReadOriginalFormat(entry, 78, track);
        WalkEntryBoxes(entry, 78, kVisualEntryBoxes, track);
        return;
    }
    if (!track.HandlerIs("soun"))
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
        track.sampleRate = Rounding::Nearest(rate);
        track.channels = Rounding::Fit16(Be32(more + 12));
        track.bitsPerSample = Be32(more + 20);
        track.floatSamples = (Be32(more + 24) & 1) != 0;
        boxesAt += 36;
    }
    ReadOriginalFormat(entry, boxesAt, track);
    WalkEntryBoxes(entry, boxesAt, kAudioEntryBoxes, track);
}

bool MovieReader::ReadEsds(const IsoBox& box, Scope& scope)
{
    // version/flags, then the descriptors
    unsigned char data[256];
    const size_t got = Payload(box, 4, data, sizeof data);
    scope.track->hasEsds = scope.track->esds.Parse(data, got);
    return true;
}

bool MovieReader::ReadBitrate(const IsoBox& box, Scope& scope)
{
    // bufferSizeDB, maxBitrate, avgBitrate
    unsigned char data[12];
    Payload(box, 0, data, sizeof data);
    scope.track->btrtAverage = Be32(data + 8);
    return true;
}

bool MovieReader::ReadAlacConfig(const IsoBox& box, Scope& scope)
{
    // version/flags, then the ALAC specific config: frameLength(4)
    // compatibleVersion(1) bitDepth(1) pb(1) mb(1) kb(1)
    // numChannels(1) maxRun(2) maxFrameBytes(4) avgBitRate(4) sampleRate(4)
    IsoTrack& track = *scope.track;
    if (!track.EntryIs("alac") || box.DataSize() < 28)
        return true;
    unsigned char data[24];
    Payload(box, 4, data, sizeof data);
    if (data[9] != 0)
        track.channels = data[9];
    if (Be32(data + 20) != 0)
        track.sampleRate = Be32(data + 20);
    return true;
}

bool MovieReader::ReadAc3Config(const IsoBox& box, Scope& scope)
{
    // dac3: fscod(2) bsid(5) bsmod(3) acmod(3) lfeon(1) ...
    // dec3: data_rate(13) num_ind_sub(3), then for the first
    // independent substream fscod(2) bsid(5) reserved(1) asvc(1)
    // bsmod(3) acmod(3) lfeon(1) ...
    unsigned char data[4];
    Payload(box, 0, data, sizeof data);
    const uint32_t bits = Be32(data);
    const bool enhanced = box.Is("dec3");
    const uint32_t fscod = enhanced ? (bits >> 14) & 3 : bits >> 30;
    const uint32_t acmod = enhanced ? (bits >> 1) & 7 : (bits >> 19) & 7;
    const uint32_t lfeon = enhanced ? bits & 1 : (bits >> 18) & 1;
    static const uint16_t kModeChannels[8] = {2, 1, 2, 3, 3, 4, 4, 5};
    static const uint32_t kRates[3] = {48000, 44100, 32000};
    if (box.DataSize() >= (enhanced ? 5u : 3u))
    {
        scope.track->channels = static_cast<uint16_t>(kModeChannels[acmod] + lfeon);
        if (fscod < 3)
            scope.track->sampleRate = kRates[fscod];
    }
    return true;
}

bool MovieReader::ReadFlacConfig(const IsoBox& box, Scope& scope)
{
    // version/flags, then metadata blocks; the first is STREAMINFO: its
    // 4-byte header, then its body.
    IsoTrack& track = *scope.track;
    if (!track.EntryIs("fLaC"))
        return true;
    const size_t used = 8 + FlacStreamInfoBlock::kFieldsSize;
    unsigned char data[used];
    Payload(box, 0, data, used);
    FlacStreamInfoBlock streamInfo;
    if (box.DataSize() >= used && (data[4] & 0x7F) == 0 && streamInfo.Parse(data + 8, used - 8))
    {
        if (streamInfo.sampleRate != 0)
            track.sampleRate = streamInfo.sampleRate;
        track.channels = static_cast<uint16_t>(streamInfo.channels);
    }
    return true;
}

namespace
{
// Channels of a layout mask in which some bits stand for one channel and
// the bits of pairMask for a pair.
uint16_t LayoutChannels(uint32_t layout, uint32_t pairMask)
{
    uint16_t channels = 0;
    for (uint32_t bit = 1; bit != 0 && bit <= layout; bit <<= 1)
        if (layout & bit)
            channels = static_cast<uint16_t>(channels + ((pairMask & bit) ? 2 : 1));
    return channels;
}
}

bool MovieReader::ReadDtsConfig(const IsoBox& box, Scope& scope)
{
    // DTSSamplingFrequency(32) maxBitrate(32) avgBitrate(32)
    // pcmSampleDepth(8) FrameDuration(2) StreamConstruction(5)
    // CoreLFEPresent(1) CoreLayout(6) CoreSize(14) StereoDownmix(1)
    // RepresentationType(3) ChannelLayout(16): bits of one channel or of
    // a pair (L/R, Ls/Rs, Lh/Rh, Lsr/Rsr, Lc/Rc, Lw/Rw, Lss/Rss, Lhs/Rhs, Lhr/Rhr).
    unsigned char data[19];
    if (Payload(box, 0, data, sizeof data) < sizeof data)
        return true;
    IsoTrack& track = *scope.track;
    if (Be32(data) != 0)
        track.sampleRate = Be32(data);
    const uint16_t channels = LayoutChannels(Be16(data + 17), 0xAE66);
    if (channels != 0)
        track.channels = channels;
    return true;
}

bool MovieReader::ReadMlpConfig(const IsoBox& box, Scope& scope)
{
    // format_info(32) as the major sync of the stream has it:
    // audio_sampling_frequency(4) multichannel types(2) reserved(2)
    // modifiers(2+2) 6ch_presentation_channel_assignment(5)
    // modifier(2) 8ch_presentation_channel_assignment(13); then
    // peak_data_rate(15) reserved(33). The assignments: bits of one
    // channel or of a pair (L/R, Ls/Rs, Lvh/Rvh, Lsc/Rsc, Lrs/Rrs, Lsd/Rsd, Lw/Rw).
    unsigned char data[4];
    if (Payload(box, 0, data, sizeof data) < sizeof data)
        return true;
    IsoTrack& track = *scope.track;
    const uint32_t info = Be32(data);
    const uint32_t rateCode = info >> 28;
    if (rateCode <= 2 || (rateCode >= 8 && rateCode <= 10))
        track.sampleRate = ((rateCode & 8) ? 44100u : 48000u) << (rateCode & 7);
    uint32_t layout = info & 0x1FFF;
    if (layout == 0)
        layout = (info >> 15) & 0x1F;
    const uint16_t channels = LayoutChannels(layout, 0x679);
    if (channels != 0)
        track.channels = channels;
    return true;
}

bool MovieReader::ReadSampleSizes(const IsoBox& box, Scope& scope)
{
    // stsz: version/flags, sample_size, sample_count, then sizes of 32 bits
    // when sample_size is 0. stz2: version/flags, reserved(3), field_size(1),
    // sample_count, then sizes of field_size bits.
    IsoTrack& track = *scope.track;
    unsigned char head[12];
    if (Payload(box, 0, head, sizeof head) < sizeof head)
        return true;
    const bool compact = box.Is("stz2");
    const uint32_t constant = compact ? 0 : Be32(head + 4);
    const uint32_t fieldBits = compact ? head[7] : 32;
    const uint64_t count = Be32(head + 8);
    if (constant != 0)
    {
        if (!Backed(count))
        {
            unbacked = true;
            return true;
        }
        track.sampleCount = count;
        track.sampleBytes = static_cast<uint64_t>(constant) * count;
        track.sizesKnown = true;
        return true;
    }
    if (fieldBits != 4 && fieldBits != 8 && fieldBits != 16 && fieldBits != 32)
        return true;
    // The table must lie inside the box; one that claims more entries than
    // the box holds is damaged and gives no sizes. It is summed a block at
    // a time, never held whole; four-bit sizes go two to a byte.
    const uint64_t tableBytes = (count * fieldBits + 7) / 8;
    if (tableBytes > box.DataSize() - 12)
        return true;
    uint64_t sum = 0;
    bool whole;
    if (fieldBits == 4)
        whole = ForEachEntry(box, 12, tableBytes, 1, [&](uint64_t i, const unsigned char* p) {
            sum += p[0] >> 4;
            if (2 * i + 1 < count)
                sum += p[0] & 0x0F;
        });
    else
        whole = ForEachEntry(box, 12, count, fieldBits / 8, [&](uint64_t, const unsigned char* p) {
            sum += fieldBits == 32 ? Be32(p) : fieldBits == 16 ? Be16(p) : p[0];
        });
    if (!whole)
        return true;
    // Every sample takes a byte of the file at least: a table of more
    // samples than the file has bytes is not believed.
    if (!Backed(count))
    {
        unbacked = true;
        return true;
    }
    // Only a table that the box holds whole vouches for its count.
    track.sampleCount = count;
    track.sampleBytes = sum;
    track.sizesKnown = true;
    return true;
}

// Each track fragment starts with no track: its tfhd names one.
bool MovieReader::ReadTrackFragment(const IsoBox& box, Scope&)
{
    Scope fragment;
    Walk(box, kTrackFragmentBoxes, fragment);
    return true;
}

bool MovieReader::ReadTrackFragmentHeader(const IsoBox& box, Scope& scope)
{
    // version/flags, track_ID, then the fields that the flags announce
    unsigned char bytes[40];
    Payload(box, 0, bytes, sizeof bytes);
    const uint32_t flags = Be32(bytes) & 0xFFFFFF;
    scope.track = FindTrack(Be32(bytes + 4));
    if (scope.track == nullptr)
        return true;
    scope.defaultDuration = scope.track->defaultDuration;
    scope.defaultSize = scope.track->defaultSize;
    size_t at = 8;
    if (flags & 0x1)
        at += 8;  // base_data_offset
    if (flags & 0x2)
        at += 4;  // sample_description_index
    if (flags & 0x8)
        scope.defaultDuration = Be32(bytes + at), at += 4;
    if (flags & 0x10)
        scope.defaultSize = Be32(bytes + at);
    return true;
}

bool MovieReader::ReadTrackRun(const IsoBox& box, Scope& scope)
{
    // version/flags, sample_count, [data_offset], [first_sample_flags],
    // then per sample [duration] [size] [flags] [composition offset]
    IsoTrack* track = scope.track;
    if (track == nullptr)
        return true;
    unsigned char bytes[8];
    Payload(box, 0, bytes, sizeof bytes);
    const uint32_t flags = Be32(bytes) & 0xFFFFFF;
    const uint64_t count = Be32(bytes + 4);
    uint64_t at = 8 + ((flags & 0x1) ? 4 : 0) + ((flags & 0x4) ? 4 : 0);
    const bool hasDuration = (flags & 0x100) != 0;
    const bool hasSize = (flags & 0x200) != 0;
    const uint64_t entrySize = 4 * (hasDuration + hasSize + ((flags & 0x400) != 0) + ((flags & 0x800) != 0));
    // Entries must lie inside the box.
    if (at > box.DataSize() || (entrySize > 0 && count > (box.DataSize() - at) / entrySize))
        return true;
    uint64_t duration = hasDuration ? 0 : count * scope.defaultDuration;
    uint64_t sampleBytes = hasSize ? 0 : count * scope.defaultSize;
    if ((hasDuration || hasSize) &&
        !ForEachEntry(box, at, count, static_cast<size_t>(entrySize), [&](uint64_t, const unsigned char* p) {
            if (hasDuration)
                duration += Be32(p);
            if (hasSize)
                sampleBytes += Be32(p + (hasDuration ? 4 : 0));
        }))
        return true;
    if (!Backed(count))
    {
        unbacked = true;
        return true;
    }
    track->fragmentSamples += count;
    track->fragmentDuration += duration;
    track->fragmentBytes += sampleBytes;
    return true;
}

// ---- tags ----

void MovieReader::AddTag(const std::string& key, const std::string& value)
{
    if (tagBudget.Take(key.size() + value.size()))
        tags.Add(key, value);
}

bool MovieReader::WholePayload(const IsoBox& box, std::vector<unsigned char>& bytes)
{
    if (box.DataSize() > kMaxItemBytes)
        return false;
    bytes.resize(static_cast<size_t>(box.DataSize()));
    for (size_t done = 0; done < bytes.size();)
    {
        const size_t block = BlockReader::BlockSize;
        const size_t want = std::min(bytes.size() - done, block);
        if (Payload(box, done, bytes.data() + done, want) < want)
            return false;
        done += want;
    }
    return true;
}

// moov/udta: the item list in its meta box (a full box in MP4, a plain one
// in QuickTime: told by the hdlr that opens its children) and the QuickTime
// texts, "©xxx" boxes (some writers put data boxes in those, as in ilst).
bool MovieReader::ReadUserData(const IsoBox& box, Scope& scope)
{
    if (scope.track != nullptr)
        return true;
    IsoBox child;
    std::vector<unsigned char> bytes;
    for (uint64_t position = box.dataStart; !tagBudget.Spent() && reader.ReadHeader(position, box.end, child);
         position = child.end)
    {
        if (child.cut)
            continue;
        if (child.Is("meta"))
        {
            unsigned char head[8];
            Payload(child, 0, head, sizeof head);
            IsoBox meta = child;
            if (std::memcmp(head + 4, "hdlr", 4) != 0 && meta.DataSize() >= 4)
                meta.dataStart += 4;
            IsoBox ilst;
            if (reader.FindChild(meta, "ilst", ilst) && !ilst.cut)
                ReadItemList(ilst);
            continue;
        }
        if (static_cast<unsigned char>(child.type[0]) != 0xA9 || !WholePayload(child, bytes))
            continue;
        IlstItem item;
        QuickTimeText text;
        const std::string key = IlstItem::KeyOf(child.type);
        if (bytes.size() >= 8 && std::memcmp(bytes.data() + 4, "data", 4) == 0)
        {
            if (item.Parse(child.type, bytes.data(), bytes.size()))
                for (const std::string& value : item.values)
                    AddTag(item.key, value);
        }
        else if (text.Parse(bytes.data(), bytes.size()))
            for (const std::string& value : text.values)
                AddTag(key, value);
    }
    return true;
}

// The items one after the other; an item box inside an item is no item.
// Pictures are stepped over unread.
void MovieReader::ReadItemList(const IsoBox& ilst)
{
    IsoBox child;
    std::vector<unsigned char> bytes;
    for (uint64_t position = ilst.dataStart; !tagBudget.Spent() && reader.ReadHeader(position, ilst.end, child);
         position = child.end)
    {
        IlstItem item;
        if (child.cut || IlstItem::IsPicture(child.type) || !WholePayload(child, bytes) ||
            !item.Parse(child.type, bytes.data(), bytes.size()))
            continue;
        for (const std::string& value : item.values)
            AddTag(item.key, value);
    }
}

// A track's udta/name: its title.
bool MovieReader::ReadTrackUserData(const IsoBox& box, Scope& scope)
{
    IsoBox name;
    std::vector<unsigned char> bytes;
    if (reader.FindChild(box, "name", name) && !name.cut && WholePayload(name, bytes) && tagBudget.Take(bytes.size()))
        scope.track->title = TagText::FromUtf8UntilZero(bytes.data(), bytes.size());
    return true;
}
