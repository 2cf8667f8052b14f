#include "formats/isom/MovieReader.h"

#include <cstring>

#include "formats/io/ByteOrder.h"
#include "formats/io/Rounding.h"

namespace
{
using ByteOrder::Be16;
using ByteOrder::Be32;
using ByteOrder::Be64;

// More tracks than this in one movie is no real file; the rest are ignored
// so that the record stays small.
const size_t kMaxTracks = 1024;
// Sample size tables are summed up to this many entries (a day of video at
// 120 fps is ten million); a longer table leaves the bitrate unknown.
const uint64_t kMaxSizeEntries = 1u << 26;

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
                    if (IsoTrack* track = FindTrack(Be32(bytes + 4)))
                    {
                        track->defaultDuration = Be32(bytes + 12);
                        track->defaultSize = Be32(bytes + 16);
                    }
                }
            });
        }
    });
    for (IsoTrack& track : tracks)
        for (uint32_t id : chapterIds)
            if (track.id == id)
                track.chapters = true;
}

IsoTrack* MovieReader::FindTrack(uint32_t id)
{
    for (IsoTrack& track : tracks)
        if (track.id == id)
            return &track;
    return nullptr;
}

void MovieReader::ReadTrack(const IsoBox& trak)
{
    IsoTrack track;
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

void MovieReader::ReadMedia(const IsoBox& mdia, IsoTrack& track)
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

void MovieReader::ReadSampleTable(const IsoBox& stbl, IsoTrack& track)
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
void MovieReader::ReadOriginalFormat(const IsoBox& entry, uint64_t boxesAt, IsoTrack& track)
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

void MovieReader::ReadSampleEntry(const IsoBox& entry, IsoTrack& track)
{
    unsigned char bytes[64];
    Payload(entry, 0, bytes, sizeof bytes);
    if (entry.Is("encv"))
        ReadOriginalFormat(entry, 78, track);
    else if (entry.Is("enca"))
        ReadOriginalFormat(entry, 28, track);
    if (track.HandlerIs("vide"))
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
void MovieReader::ReadAudioBoxes(const IsoBox& parent, IsoTrack& track, int depth)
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
        else if (box.Is("alac") && track.EntryIs("alac"))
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
        else if (box.Is("dfLa") && track.EntryIs("fLaC"))
        {
            // version/flags, then metadata blocks; the first is STREAMINFO:
            // header(4), block sizes(2+2), frame sizes(3+3), then 20 bits of
            // rate, 3 of channels - 1, 5 of bits per sample - 1.
            Payload(box, 0, data, 26);
            if (box.DataSize() >= 26 && (data[4] & 0x7F) == 0)
            {
                const uint32_t bits = Be32(data + 18);
                if ((bits >> 12) != 0)
                    track.sampleRate = bits >> 12;
                track.channels = static_cast<uint16_t>(((bits >> 9) & 7) + 1);
            }
        }
        else if (box.Is("wave") && depth == 0)
            ReadAudioBoxes(box, track, depth + 1);
    });
}

void MovieReader::ReadSampleSizes(const IsoBox& box, IsoTrack& track)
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
    IsoTrack* track = nullptr;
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
