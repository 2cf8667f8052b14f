#include "formats/aiff/CAiff.h"

#include <algorithm>
#include <vector>

#include "formats/aiff/AiffCommonChunk.h"
#include "formats/io/BlockReader.h"
#include "formats/io/ByteOrder.h"
#include "formats/io/Rounding.h"
#include "formats/riff/ChunkWalker.h"
#include "formats/tags/AiffTextChunk.h"
#include "formats/tags/AudioFileTags.h"
#include "model/AudioTrack.h"
#include "model/CMediaInfo.h"

namespace
{
// An AIFF file holds a handful of chunks (COMM, SSND, markers, comments,
// names); a file of millions of tiny chunks is not worth walking. Chunks
// are padded to even lengths.
const ChunkWalker::Rules kRules = {ChunkWalker::Order::Big, ChunkWalker::Pad::Always, false, 1024};
// Behind the sound data, a few chunks of tags at most ("ID3 ", "NAME",
// ...): bytes that are no chunk identifier end them.
const ChunkWalker::Rules kTailRules = {ChunkWalker::Order::Big, ChunkWalker::Pad::Always, true, 16};
// Of a text chunk, this much is read.
const size_t kMaxTextBytes = 65536;
// Rates no audio has: a sample rate below 1 Hz or above the 45.2 MHz of
// 1-bit DSD1024, a bitrate above 1 Gbit/s.
const double kLowestSampleRate = 1.0;
const double kHighestSampleRate = Rounding::kMaxSampleRate;
const double kHighestBitsPerSecond = Rounding::kMaxAudioKbps * 1000.0;
const double kLowestBitsPerSecond = Rounding::kMinAudioBitsPerSecond;
}

bool CAiff::Probe(const FileHead& head)
{
    return head.Has(0, "FORM", 4) && (head.Has(8, "AIFC", 4) || head.Has(8, "AIFF", 4));
}

bool CAiff::Open(const FileHead& head)
{
    if (!Probe(head))
        return false;
    compressed = head.Has(8, "AIFC", 4);
    return true;
}

void CAiff::ReadTagChunk(const ChunkWalker& walker, const ChunkWalker::Chunk& chunk)
{
    const uint64_t present = walker.Present(chunk);
    if (chunk.Is("ID3 ") || chunk.Is("id3 "))
    {
        AudioFileTags::ReadId3v2At(file->Source(), chunk.start, present, info->FileTags());
    }
    else if (AiffTextChunk::IsText(chunk.id))
    {
        std::vector<unsigned char> text(static_cast<size_t>(std::min<uint64_t>(present, kMaxTextBytes)));
        if (file->Source().ReadAt(chunk.start, text.data(), text.size()) == text.size())
            AiffTextChunk::Parse(chunk.id, text.data(), text.size(), info->FileTags());
    }
}

bool CAiff::Analyse(AnalysisProgress*)
{
    const uint64_t length = file->Length();
    BlockReader reader(file->Source(), 12, length);

    AiffCommonChunk common;
    bool haveCommon = false;
    bool haveSound = false;
    uint64_t soundDeclared = 0;  // sample bytes of "SSND" as declared
    uint64_t soundPresent = 0;   // those of them that the file holds

    ChunkWalker walker(reader, length, kRules);
    ChunkWalker::Chunk chunk;
    for (bool more = walker.First(12, chunk); more; more = walker.Next(chunk))
    {
        const uint64_t size = chunk.size;
        const uint64_t inFile = walker.Present(chunk);
        if (chunk.Is("COMM") && !haveCommon)
        {
            unsigned char bytes[AiffCommonChunk::kCompressedSize];
            const size_t wanted = inFile < sizeof bytes ? static_cast<size_t>(inFile) : sizeof bytes;
            const size_t got = reader.Read(bytes, wanted);
            haveCommon = common.Parse(bytes, got, compressed);
        }
        else if (chunk.Is("SSND") && !haveSound)
        {
            // offset and blockSize (32-bit each), then offset bytes before
            // the first sample.
            unsigned char fields[8];
            if (size >= 8 && reader.Read(fields, sizeof fields) == sizeof fields)
            {
                const uint64_t skip = 8 + static_cast<uint64_t>(ByteOrder::Be32(fields));
                haveSound = true;
                soundDeclared = size > skip ? size - skip : 0;
                soundPresent = inFile > skip ? inFile - skip : 0;
            }
        }
        else
        {
            ReadTagChunk(walker, chunk);
        }
        if (haveCommon && haveSound)
        {
            // Tags may follow the sound data.
            ChunkWalker tail(reader, length, kTailRules);
            while (tail.Next(chunk))
                ReadTagChunk(tail, chunk);
            break;
        }
    }

    info->SetDuration(0);
    info->SetType("AIFF Audio");
    // A rate no audio has is one the header does not give.
    if (common.sampleRate < kLowestSampleRate || common.sampleRate > kHighestSampleRate)
        common.sampleRate = 0.0;
    const uint32_t rate = Rounding::Truncate32(common.sampleRate);
    // The signature is known: a common chunk with neither channels nor a
    // rate leaves an AIFF file with no stream in it.
    if (!haveCommon || (common.channels == 0 && rate == 0))
    {
        info->GetIntegrity().MarkNoStream();
        return true;
    }

    // A file cut inside its sound data: the share of the frames it holds.
    double frames = static_cast<double>(common.sampleFrames) * common.FramesPerPacket();
    if (haveSound && soundPresent < soundDeclared)
        frames = frames * static_cast<double>(soundPresent) / static_cast<double>(soundDeclared);
    double seconds = rate != 0 ? frames / common.sampleRate : 0.0;
    // A frame count that the file's bytes cannot carry: uncompressed sound
    // tells its frames by its bytes; else there is no duration to tell.
    if (seconds > static_cast<double>(length) * 8.0 / kLowestBitsPerSecond + 1.0)
    {
        const double bytesPerSecond = common.sampleRate * common.channels * common.sampleSize / 8.0;
        seconds = common.IsUncompressed() && haveSound && bytesPerSecond > 0.0
                      ? static_cast<double>(soundPresent) / bytesPerSecond
                      : 0.0;
    }

    double bitsPerSecond = 0.0;
    if (common.IsUncompressed())
        bitsPerSecond = common.sampleRate * common.channels * common.sampleSize;
    else if (haveSound && common.sampleFrames != 0 && common.FramesPerPacket() != 0)
        bitsPerSecond = static_cast<double>(soundDeclared) * 8.0 * common.sampleRate /
                        (static_cast<double>(common.sampleFrames) * common.FramesPerPacket());
    const uint32_t kbps = bitsPerSecond <= kHighestBitsPerSecond ? Rounding::Kbps(bitsPerSecond) : 0;

    AudioTrack track = AudioTrack::Zeroed();
    track.SetCodec(common.CodecText());
    track.channels = common.channels;
    track.sampleRate = rate;
    track.bitrate = kbps;
    track.duration = Rounding::RoundSeconds(seconds);
    info->AppendAudioTrack(track);
    return true;
}
