#include "formats/dsd/CDsd.h"

#include <algorithm>
#include <string>
#include <vector>

#include "formats/codecs/AudioStreamRecord.h"
#include "formats/dsd/DsdiffProperties.h"
#include "formats/dsd/DsfHeader.h"
#include "formats/io/ByteOrder.h"
#include "formats/io/Rounding.h"
#include "formats/tags/AudioFileTags.h"
#include "model/CMediaInfo.h"

namespace
{
// A DSDIFF file holds a handful of chunks (FVER, PROP, sound data, DIIN,
// COMT, ID3); a file of millions of empty chunks is not worth walking.
const size_t kMaxChunks = 1024;
// "PROP" holds a few small chunks; one that claims more is read this far.
const uint64_t kPropertiesCap = 65536;
const uint64_t kChunkHead = 12;  // ID and 64-bit size

bool IsId(const unsigned char* bytes, const char* id)
{
    return bytes[0] == id[0] && bytes[1] == id[1] && bytes[2] == id[2] && bytes[3] == id[3];
}

// The name the trade gives a rate, as mediainfo does: 64 to 512 times
// 44100 or 48000 Hz is "DSD64" to "DSD512"; "" for another rate.
std::string RateName(uint32_t rate)
{
    for (uint32_t multiple = 64; multiple <= 512; multiple *= 2)
        if (rate == 44100u * multiple || rate == 48000u * multiple)
            return "DSD" + std::to_string(multiple);
    return "";
}

// Rates and channels that a DSD stream can have: 1 MHz to 50 MHz (DSD32 is
// 1.4112 MHz, DSD1024 of the 48 kHz family 49.152 MHz) and, one bit a
// sample and channel, no more than 1 Gbit/s in all.
const uint32_t kMinDsdRate = 1000000;
// The "DSD ", "fmt " and "data" chunk heads of a DSF file.
const uint64_t kDsfHeads = 28 + 52 + 12;

bool PlausibleStream(uint32_t rate, uint64_t channels)
{
    return rate >= kMinDsdRate && rate <= Rounding::kMaxSampleRate && channels != 0 &&
           uint64_t(rate) * channels <= uint64_t(Rounding::kMaxAudioKbps) * 1000;
}

std::string CodecText(bool dst, uint32_t rate)
{
    const std::string name = RateName(rate);
    return std::string(dst ? "DST" : "DSD") + (name.empty() ? "" : " (" + name + ")");
}
}

bool CDsd::Probe(const FileHead& head)
{
    return head.Has(0, "DSD ", 4) || (head.Has(0, "FRM8", 4) && head.Has(12, "DSD ", 4));
}

bool CDsd::Open(const FileHead& head)
{
    dsdiff = head.Has(0, "FRM8", 4);
    return Probe(head);
}

bool CDsd::Analyse(AnalysisProgress*)
{
    AudioStreamRecord record;
    if (!(dsdiff ? ReadDsdiff(record) : ReadDsf(record)))
        return false;
    record.Fill(*info, "DSD Audio", file->Length());
    return true;
}

bool CDsd::ReadDsf(AudioStreamRecord& record)
{
    unsigned char bytes[DsfHeader::kSize];
    DsfHeader header;
    if (!header.Parse(bytes, file->Source().ReadAt(0, bytes, sizeof bytes)) || header.channels > 0xFFFF ||
        !PlausibleStream(header.sampleRate, header.channels))
        return false;
    record.codec = CodecText(false, header.sampleRate);
    record.channels = static_cast<uint16_t>(header.channels);
    record.sampleRate = header.sampleRate;
    // One bit per sample and channel: the samples that the declared file
    // holds behind its 92 bytes of chunk heads at most, whatever the count
    // says (a damaged count cannot outlast the file).
    const uint64_t declared = header.fileSize > kDsfHeads ? header.fileSize - kDsfHeads : 0;
    const double samples = std::min(static_cast<double>(header.samples), double(declared) * 8.0 / header.channels);
    record.seconds = samples / header.sampleRate;
    record.bitsPerSecond = static_cast<double>(header.sampleRate) * header.channels;
    // The metadata chunk is an ID3v2 tag, at the end of the file.
    const uint64_t length = file->Length();
    if (header.metadata >= DsfHeader::kSize && header.metadata < length)
        AudioFileTags::ReadId3v2At(file->Source(), header.metadata, length - header.metadata, info->FileTags());
    // A file shorter than its "DSD " chunk says is cut: the duration is the
    // whole's.
    if (header.fileSize > file->Length())
    {
        info->GetIntegrity().MarkCut(header.fileSize - file->Length());
        info->GetIntegrity().MarkDurationsFromHeaders();
    }
    return true;
}

bool CDsd::ReadDsdiff(AudioStreamRecord& record)
{
    ByteSource& source = file->Source();
    const uint64_t length = file->Length();
    DsdiffProperties properties;
    bool haveProperties = false;
    bool haveSound = false;
    uint64_t soundBytes = 0;  // of "DSD " or "DST " as the file holds them
    uint32_t dstFrames = 0;
    uint16_t dstFrameRate = 0;

    // Every step moves forward by at least the 12 bytes of a chunk head.
    uint64_t position = 16;
    for (size_t chunk = 0; chunk < kMaxChunks && !(haveProperties && haveSound); ++chunk)
    {
        unsigned char head[kChunkHead];
        if (position > length || length - position < kChunkHead ||
            source.ReadAt(position, head, sizeof head) != sizeof head)
            break;
        const uint64_t body = position + kChunkHead;
        const uint64_t size = ByteOrder::Be64(head + 4);
        const uint64_t inFile = size < length - body ? size : length - body;
        if (IsId(head, "PROP") && !haveProperties)
        {
            std::vector<unsigned char> bytes(static_cast<size_t>(inFile < kPropertiesCap ? inFile : kPropertiesCap));
            haveProperties = properties.Parse(bytes.data(), source.ReadAt(body, bytes.data(), bytes.size()));
        }
        else if ((IsId(head, "DSD ") || IsId(head, "DST ")) && !haveSound)
        {
            haveSound = true;
            soundBytes = inFile;
            // DST data opens with "FRTE": the frame count (32-bit) and the
            // frames per second (16-bit).
            unsigned char frte[kChunkHead + 6];
            if (IsId(head, "DST ") && source.ReadAt(body, frte, sizeof frte) == sizeof frte && IsId(frte, "FRTE"))
            {
                dstFrames = ByteOrder::Be32(frte + kChunkHead);
                dstFrameRate = ByteOrder::Be16(frte + kChunkHead + 4);
            }
        }
        if (size > length - body)
            break;
        position = body + size + (size & 1);  // chunks are padded to even lengths
    }
    if (!haveProperties || !PlausibleStream(properties.sampleRate, properties.channels))
        return false;

    record.codec = CodecText(properties.IsDst(), properties.sampleRate);
    record.channels = properties.channels;
    record.sampleRate = properties.sampleRate;
    if (properties.IsDst())
    {
        record.seconds = dstFrameRate != 0 ? static_cast<double>(dstFrames) / dstFrameRate : 0.0;
        record.bitsPerSecond = AudioStreamRecord::BitsOver(soundBytes, record.seconds);
    }
    else
    {
        // One bit per sample and channel, the channels interleaved byte by byte.
        record.seconds = static_cast<double>(soundBytes) * 8.0 / properties.channels / properties.sampleRate;
        record.bitsPerSecond = static_cast<double>(properties.sampleRate) * properties.channels;
    }
    return true;
}
