#include "formats/flac/CFlac.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "formats/codecs/AudioCodecTable.h"
#include "formats/codecs/AudioStreamRecord.h"
#include "formats/flac/FlacFrameHeader.h"
#include "formats/flac/FlacStreamInfo.h"
#include "formats/io/ByteOrder.h"
#include "formats/io/ByteSource.h"
#include "formats/io/Rounding.h"
#include "formats/tags/AudioFileTags.h"
#include "formats/tags/Id3v1Tag.h"
#include "formats/tags/VorbisComment.h"
#include "model/AudioTrack.h"
#include "model/CMediaInfo.h"

namespace
{
const uint16_t kFlacTag = 0xF1AC;
// A frame is at least a 6-byte header, a 1-byte subframe and a 2-byte
// CRC, and holds at most 65535 samples: more samples than this many per
// byte of audio were never encoded.
const uint64_t kMostSamplesPerByte = 65535 / 9 + 1;
// Below 100 bit/s no FLAC stream carries sound (a constant subframe of
// 65535 samples at 1 Hz excepted, which no recording holds).
const double kLowestBitsPerSecond = Rounding::kMinAudioBitsPerSecond;
// Zeros after the last frame, from this many on, are no audio: a
// preallocated or recovered recording. Counted back from the end in
// blocks, up to a bound, so that a sparse file of any size reads fast.
const uint64_t kJunkRun = 4096;
const size_t kTailBlock = 65536;
// Metadata blocks walked for the comments (a file holds a handful), and
// the most of a comment block that is read.
const int kMaxBlocks = 64;
const uint64_t kMaxCommentBytes = 1 << 20;
const uint64_t kTailBound = 64u << 20;

// The zero bytes that end the first `length` bytes of the file, up to the
// bound.
uint64_t TrailingZeros(ByteSource& file, uint64_t from, uint64_t length)
{
    std::vector<unsigned char> block(kTailBlock);
    uint64_t zeros = 0;
    while (length > from && zeros < kTailBound)
    {
        const size_t wanted = static_cast<size_t>(std::min<uint64_t>(kTailBlock, length - from));
        const uint64_t at = length - wanted;
        if (file.ReadAt(at, block.data(), wanted) != wanted)
            break;
        size_t i = wanted;
        while (i > 0 && block[i - 1] == 0)
            --i;
        zeros += wanted - i;
        if (i != 0)
            break;
        length = at;
    }
    return zeros;
}
}

void CFlac::ReadComments(uint64_t end)
{
    // Each block: a byte of type (bit 7: the last block; 4: VORBIS_COMMENT)
    // and a 24-bit big-endian length, then its data.
    uint64_t at = start + 4;
    for (int block = 0; block < kMaxBlocks && at + 4 <= end; ++block)
    {
        unsigned char header[4];
        if (file->Source().ReadAt(at, header, sizeof header) != sizeof header)
            return;
        const uint32_t length = ByteOrder::Be24(header + 1);
        at += 4;
        if ((header[0] & 0x7F) == 4)
        {
            // A block longer than the bound (pictures kept as comments)
            // gives the comments that fit.
            const uint64_t present = std::min<uint64_t>(length, end - at);
            std::vector<unsigned char> bytes(static_cast<size_t>(std::min<uint64_t>(present, kMaxCommentBytes)));
            VorbisComment comment;
            if (file->Source().ReadAt(at, bytes.data(), bytes.size()) == bytes.size() &&
                comment.Parse(bytes.data(), bytes.size()))
                AudioFileTags::AddMissing(info->FileTags(), comment.tags);
            return;
        }
        if ((header[0] & 0x80) != 0)
            return;
        at += length;
    }
}

bool CFlac::Probe(const FileHead& head)
{
    // A stream that starts at an audio frame, without "fLaC" and metadata.
    FlacFrameHeader frame;
    if (head.tagEnd == 0 && frame.Parse(head.bytes, head.length))
        return true;
    return head.HasBehindTags("fLaC", 4);
}

bool CFlac::Open(const FileHead& head)
{
    start = head.tagEnd;
    frameStart = head.tagEnd == 0 && !head.Has(0, "fLaC", 4);
    return Probe(head);
}

uint64_t CFlac::FramesEnd(uint64_t framesStart, uint64_t end)
{
    const uint64_t zeros = TrailingZeros(file->Source(), framesStart, end);
    if (zeros < kJunkRun)
        return end;
    info->GetIntegrity().MarkJunkAfter(file->Length() - (end - zeros));
    return end - zeros;
}

// A stream without STREAMINFO: what the first frame header says, and the
// duration up to the end of the last frame found in the file's last bytes,
// as ffprobe reads such a stream.
bool CFlac::AnalyseFrames()
{
    const uint64_t length = file->Length();
    std::vector<unsigned char> head(static_cast<size_t>(std::min<uint64_t>(length, 64)));
    FlacFrameHeader first;
    if (file->Source().ReadAt(0, head.data(), head.size()) != head.size() || !first.Parse(head.data(), head.size()))
        return false;
    info->SetDuration(0);
    info->SetType("FLAC Audio");

    const uint64_t audioEnd = FramesEnd(0, length);
    const size_t tailSize = static_cast<size_t>(std::min<uint64_t>(audioEnd, kTailBlock));
    std::vector<unsigned char> tail(tailSize);
    uint64_t samples = first.SamplesToEnd();
    if (file->Source().ReadAt(audioEnd - tailSize, tail.data(), tailSize) == tailSize)
    {
        for (size_t at = tailSize; at-- > 0;)
        {
            FlacFrameHeader last;
            if (tail[at] == 0xFF && last.Parse(tail.data() + at, tailSize - at) &&
                last.variableBlocks == first.variableBlocks && last.channels == first.channels &&
                last.sampleRate == first.sampleRate)
            {
                // Fixed blocks: every frame before the last holds the first's
                // block size.
                samples = last.variableBlocks ? last.SamplesToEnd()
                                              : last.number * first.blockSize + last.blockSize;
                break;
            }
        }
    }

    AudioTrack track = AudioTrack::Zeroed();
    track.SetCodec(FormatAudioCodec(FindAudioCodec(kFlacTag), kFlacTag));
    track.channels = static_cast<uint16_t>(first.channels);
    track.sampleRate = first.sampleRate;
    if (first.sampleRate != 0 && samples / kMostSamplesPerByte <= audioEnd)
    {
        const double seconds = static_cast<double>(samples) / first.sampleRate;
        track.duration = Rounding::RoundSeconds(seconds);
        track.bitrate = Rounding::AverageKbps(static_cast<double>(audioEnd), seconds);
    }
    info->AppendAudioTrack(track);
    AddSurroundingTags(0, length);
    return true;
}

bool CFlac::Analyse(AnalysisProgress*)
{
    if (frameStart)
        return AnalyseFrames();
    const uint64_t length = file->Length();
    FlacStreamInfo stream;
    if (!stream.Read(file->Source(), start, length) || stream.channels == 0 || stream.sampleRate == 0)
        return false;

    // The audio frames' bytes: an ID3v1 tag behind them is none, nor a
    // run of zeros (marked as what follows the media).
    uint64_t audioEnd = length;
    Id3v1Tag tag;
    if (length >= Id3v1Tag::kSize && tag.Read(file->Source(), length))
        audioEnd -= Id3v1Tag::kSize;
    const uint64_t framesStart = stream.audioStart != 0 ? stream.audioStart : start;
    // Where the metadata chain is cut, the frames' start is not known: zeros
    // at the end may be its PADDING block, not bytes after the frames.
    if (stream.audioStart != 0 && framesStart < audioEnd)
        audioEnd = FramesEnd(framesStart, audioEnd);
    const uint64_t audioBytes = audioEnd > framesStart ? audioEnd - framesStart : 0;

    // A sample count that the bytes cannot carry, or that lasts longer
    // than they can at the lowest rate, was not written by an encoder:
    // unknown, as when it is 0.
    uint64_t totalSamples = stream.totalSamples;
    if (totalSamples / kMostSamplesPerByte > audioBytes ||
        static_cast<double>(totalSamples) / stream.sampleRate >
            static_cast<double>(audioBytes) * 8.0 / kLowestBitsPerSecond + 1.0)
    {
        totalSamples = 0;
        info->GetIntegrity().MarkDamaged(0);
    }
    const double seconds = static_cast<double>(totalSamples) / stream.sampleRate;
    // The audio frames' bytes over the duration; unknown (0) when the
    // encoder wrote no sample count or the metadata could not all be read.
    uint32_t kbps = 0;
    if (stream.audioStart != 0 && totalSamples != 0 && stream.audioStart <= length)
        kbps = Rounding::AverageKbps(static_cast<double>(audioBytes), seconds);

    AudioStreamRecord record;
    record.codec = FormatAudioCodec(FindAudioCodec(kFlacTag), kFlacTag);
    record.channels = static_cast<uint16_t>(stream.channels);
    record.sampleRate = stream.sampleRate;
    record.seconds = seconds;
    record.bitsPerSecond = kbps * 1000.0;  // whole kbit/s: rounds back to itself
    record.Fill(*info, "FLAC Audio", file->Length());
    ReadComments(length);
    AddSurroundingTags(framesStart, length);
    return true;
}
