#include "formats/wave/CWave.h"

#include <cstring>
#include <limits>
#include <string>

#include "formats/codecs/AudioCodecTable.h"
#include "formats/codecs/AudioFrameBitrate.h"
#include "formats/io/BlockReader.h"
#include "formats/io/ByteOrder.h"
#include "formats/io/Rounding.h"
#include "formats/riff/ChunkWalker.h"
#include "formats/riff/WaveFormatEx.h"
#include "formats/tags/AudioFileTags.h"
#include "model/AudioTrack.h"
#include "model/CMediaInfo.h"

namespace
{
using ByteOrder::Le32;
using ByteOrder::Le64;

// A WAVE file holds a handful of chunks before its data; a file of millions
// of tiny chunks is not worth walking to the end. Some writers forget the
// pad byte behind a chunk of odd size, which shows when only the unpadded
// position holds a chunk.
const ChunkWalker::Rules kRules = {ChunkWalker::Order::Little, ChunkWalker::Pad::PreferPadded, false, 1024};
// RIFX: the same file with every number big-endian.
const ChunkWalker::Rules kBigRules = {ChunkWalker::Order::Big, ChunkWalker::Pad::PreferPadded, false, 1024};
// Behind the data, a few chunks of tags at most ("LIST" "INFO", "id3 "):
// bytes that are no chunk identifier end them.
const ChunkWalker::Rules kTailRules = {ChunkWalker::Order::Little, ChunkWalker::Pad::PreferPadded, true, 16};
const ChunkWalker::Rules kBigTailRules = {ChunkWalker::Order::Big, ChunkWalker::Pad::PreferPadded, true, 16};
// A 32-bit size that RF64 and BW64 replace by one from "ds64"; in a plain
// RIFF data chunk, the size of a stream whose length was not known.
const uint32_t kSizeInDs64 = 0xFFFFFFFF;

const uint16_t kTagPcm = 0x0001;
const uint16_t kTagMpeg = 0x0050;     // MPEG-1 Layer I or II
const uint16_t kTagMpegL3 = 0x0055;
// Above this a byte rate is no audio's (1 Gbit/s), nor a sample rate above
// the 45.2 MHz of 1-bit DSD1024; below 100 bit/s no codec carries sound.
const uint64_t kHighestBytesPerSecond = Rounding::kMaxAudioBytesPerSecond;
const uint32_t kHighestSampleRate = Rounding::kMaxSampleRate;
const long double kLowestBytesPerSecond = 12.5L;

// The byte rate the header's witnesses agree on: the stated average where
// it is one audio can have (or 0, not stated), else that of whole blocks at
// the sample rate (exact for PCM, the only kind a block rate states), else
// none (0).
uint32_t SaneBytesPerSecond(const WaveFormatEx& format)
{
    if (format.avgBytesPerSec == 0 ||
        (format.avgBytesPerSec >= kLowestBytesPerSecond && format.avgBytesPerSec <= kHighestBytesPerSecond))
        return format.avgBytesPerSec;
    const uint64_t blocks = static_cast<uint64_t>(format.blockAlign) * format.samplesPerSec;
    return blocks <= kHighestBytesPerSecond ? static_cast<uint32_t>(blocks) : 0;
}

struct Ds64
{
    uint64_t dataSize = 0;
    uint64_t sampleCount = 0;
};
}

bool CWave::Probe(const FileHead& head)
{
    return head.Has(8, "WAVE", 4) && (head.Has(0, "RIFF", 4) || head.Has(0, "RF64", 4) || head.Has(0, "BW64", 4) ||
                                      head.Has(0, "RIFX", 4));
}

bool CWave::Open(const FileHead& head)
{
    if (!Probe(head))
        return false;
    bigEndian = head.Has(0, "RIFX", 4);
    wide = !head.Has(0, "RIFF", 4) && !bigEndian;
    return true;
}

void CWave::ReadTagChunk(const ChunkWalker& walker, const ChunkWalker::Chunk& chunk)
{
    const uint64_t present = walker.Present(chunk);
    if (chunk.Is("LIST") && present >= 4)
    {
        unsigned char type[4];
        if (file->Source().ReadAt(chunk.start, type, 4) == 4 && std::memcmp(type, "INFO", 4) == 0)
            AudioFileTags::ReadRiffInfoAt(file->Source(), chunk.start + 4, present - 4, info->FileTags());
    }
    else if (chunk.Is("id3 ") || chunk.Is("ID3 "))
    {
        AudioFileTags::ReadId3v2At(file->Source(), chunk.start, present, info->FileTags());
    }
}

bool CWave::Analyse(AnalysisProgress*)
{
    const uint64_t length = file->Length();
    BlockReader reader(file->Source(), 12, length);

    WaveFormatEx format;
    bool haveFormat = false;
    bool haveData = false;
    bool haveFact = false;
    uint64_t dataStart = 0;
    uint64_t dataSize = 0;
    uint64_t factSamples = 0;
    Ds64 ds64;

    ChunkWalker walker(reader, length, bigEndian ? kBigRules : kRules);
    ChunkWalker::Chunk chunk;
    for (bool more = walker.First(12, chunk); more; more = walker.Next(chunk))
    {
        const uint64_t body = chunk.start;
        const uint32_t size32 = static_cast<uint32_t>(chunk.size);
        if (chunk.Is("ds64") && wide && walker.Index() == 0)
        {
            // riffSize, dataSize, sampleCount (64-bit each), then a table
            // of other chunks' sizes that no common writer fills.
            unsigned char fields[24];
            if (reader.Read(fields, sizeof fields) != sizeof fields)
                return false;
            ds64.dataSize = Le64(fields + 8);
            ds64.sampleCount = Le64(fields + 16);
        }
        else if (chunk.Is("fmt ") && !haveFormat)
        {
            unsigned char bytes[WaveFormatEx::kExtensibleSize];
            const size_t wanted = chunk.size < sizeof bytes ? static_cast<size_t>(chunk.size) : sizeof bytes;
            const size_t got = reader.Read(bytes, wanted);
            haveFormat = format.Parse(bytes, got, bigEndian);
        }
        else if (chunk.Is("fact") && chunk.size >= 4 && !haveFact)
        {
            unsigned char count[4];
            if (reader.Read(count, sizeof count) == sizeof count)
            {
                haveFact = true;
                factSamples = bigEndian ? ByteOrder::Be32(count) : Le32(count);
                if (wide && factSamples == kSizeInDs64)
                    factSamples = ds64.sampleCount;
            }
        }
        else if (chunk.Is("data") && !haveData)
        {
            // The walk goes on behind the data's real size.
            haveData = true;
            dataStart = body;
            if (size32 == kSizeInDs64)
                chunk.size = wide ? ds64.dataSize : length - body;  // RIFF: a stream of unknown length
            else if (!wide && length - body > 0xFFFFFFFFu && ((length - body) & 0xFFFFFFFFu) == size32)
                chunk.size = length - body;  // data past 4 GiB whose writer kept the size's low 32 bits
            dataSize = chunk.size;
        }
        else if (wide && size32 == kSizeInDs64)
        {
            break;  // a size in the ds64 table: no writer in use does that
        }
        else
        {
            ReadTagChunk(walker, chunk);
        }
        if (haveFormat && haveData)
        {
            // Tags may follow the data.
            ChunkWalker tail(reader, length, bigEndian ? kBigTailRules : kTailRules);
            while (tail.Next(chunk))
                ReadTagChunk(tail, chunk);
            break;
        }
    }

    info->SetDuration(0);
    info->SetType("WAVE Audio");
    // The signature is known: a file whose format holds neither channels
    // nor a rate is a WAVE file with no stream in it. One of them at 0 is a
    // value the header does not give.
    if (!haveFormat || (format.channels == 0 && format.samplesPerSec == 0))
    {
        info->GetIntegrity().MarkNoStream();
        return true;
    }
    format.avgBytesPerSec = SaneBytesPerSecond(format);
    if (format.samplesPerSec > kHighestSampleRate)
        format.samplesPerSec = 0;

    const uint16_t tag = format.CodecTag();
    // A data chunk that runs past the end of the file: what is there.
    uint64_t present = 0;
    if (haveData)
        present = dataSize < length - dataStart ? dataSize : length - dataStart;

    uint32_t kbps = Rounding::KbpsFromBytes(format.avgBytesPerSec);
    uint32_t seconds = 0;
    if (haveData && haveFact && factSamples != 0 && tag != kTagPcm && dataSize > 0)
    {
        // Compressed data: the sample count, in the share of the data that
        // the file holds.
        const long double samples = static_cast<long double>(factSamples) * present / dataSize;
        seconds = format.samplesPerSec != 0 ? Rounding::Nearest(samples / format.samplesPerSec) : 0;
        // A sample count that the bytes cannot carry: the byte rate tells.
        if (seconds > present / kLowestBytesPerSecond + 1.0L)
            seconds = Rounding::RoundedRatio(present, format.avgBytesPerSec);
    }
    else if (haveData && format.avgBytesPerSec != 0)
    {
        seconds = Rounding::RoundedRatio(present, format.avgBytesPerSec);
    }
    if (format.avgBytesPerSec == 0 && haveData && (tag == kTagMpeg || tag == kTagMpegL3))
    {
        // Some writers leave the average at 0 for MPEG audio: the first
        // frame header tells the bitrate.
        unsigned char frame[4];
        if (reader.Seek(dataStart) && reader.Read(frame, sizeof frame) == sizeof frame)
            kbps = AudioFrameBitrate::Mpeg(frame, sizeof frame);
        if (seconds == 0 && kbps != 0)
            seconds = Rounding::RoundedRatio(present, static_cast<uint64_t>(kbps) * 125);  // bytes per second
    }

    AudioTrack track = AudioTrack::Zeroed();
    track.SetCodec(FormatAudioCodec(FindAudioCodec(tag), tag));
    track.channels = format.channels;
    track.sampleRate = format.samplesPerSec;
    track.bitrate = kbps;
    track.duration = seconds;
    info->AppendAudioTrack(track);
    return true;
}
