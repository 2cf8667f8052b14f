#include "formats/mpeg/CMp3.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>


#include "formats/io/ByteOrder.h"
#include "formats/io/Rounding.h"
#include "formats/mpeg/MpegFrameHeader.h"
#include "formats/mpeg/MpegVbrTag.h"
#include "formats/tags/Id3v1Tag.h"
#include "model/CMediaInfo.h"

namespace
{
// The longest frame: MPEG-1 Layer II at 384 kbit/s and 32000 Hz, 1728
// bytes, one more with padding. The search reads this much beyond its last
// candidate to see the next header.
const size_t kMaxFrameLength = 1729;

// How far a tag's byte count may stand from the bytes the file holds, and
// the lowest and highest average of any MPEG audio stream (kbit/s).
const double kTagSlack = 0.05;
const double kLowestKbps = 8.0;
const double kHighestKbps = 448.0;

// Signatures at the start of files that are surely no MPEG audio stream:
// executables and libraries (whose tables of jumps repeat byte patterns at
// fixed strides, which can pass for a run of frames), archives, compressed
// data, documents and pictures.
const struct
{
    const char* bytes;
    size_t size;
} kOtherFormats[] = {
    {"\x7F" "ELF", 4},          // ELF executables, libraries and objects
    {"!<arch>\n", 8},           // static libraries
    {"MZ", 2},                  // DOS and Windows executables
    {"\xFE\xED\xFA\xCE", 4},    // Mach-O, both byte orders, 32 and 64 bits
    {"\xFE\xED\xFA\xCF", 4},
    {"\xCE\xFA\xED\xFE", 4},
    {"\xCF\xFA\xED\xFE", 4},
    {"\xCA\xFE\xBA\xBE", 4},    // Java classes, universal Mach-O
    {"\x1F\x8B", 2},            // gzip
    {"BZh", 3},                 // bzip2
    {"\xFD" "7zXZ\0", 6},        // xz
    {"\x28\xB5\x2F\xFD", 4},    // zstd
    {"PK\x03\x04", 4},           // zip
    {"7z\xBC\xAF\x27\x1C", 6},   // 7-Zip
    {"%PDF", 4},
    {"\x89PNG", 4},
    {"GIF8", 4},
    {"SQLite format 3", 16},
    {"Xcur", 4},                // X cursors: rows of ARGB pixels repeat too
    {"\xDA\xDA\xFE\xCA", 4},    // Java runtime images (lib/modules)
    {"\xDE\x12\x04\x95", 4},    // gettext message catalogues, both byte orders
    {"\x95\x04\x12\xDE", 4},
    {"\0\0\1\xB3", 4},         // MPEG-1/2 video elementary streams (a sequence header)
};

bool OpensAnotherFormat(const unsigned char* bytes, size_t size)
{
    for (const auto& other : kOtherFormats)
    {
        if (size >= other.size && std::memcmp(bytes, other.bytes, other.size) == 0)
            return true;
    }
    return false;
}
}

bool CMp3::IsFrameHeader(const unsigned char b[4])
{
    return MpegFrameHeader::IsValid(b);
}

bool CMp3::IsConfirmed(const unsigned char* buffer, size_t size, size_t offset, uint64_t bufferStart, bool padded)
{
    MpegFrameHeader header;
    if (offset + 4 > size || !header.Parse(buffer + offset))
        return false;
    // Free format: no length to check anything against.
    const uint32_t length = header.FrameLength();
    if (length == 0)
        return false;
    // The frames that follow, each at the length its predecessor gives: one
    // for a header at the search start (padded then), four for one behind other bytes,
    // where tables of fixed-size records can repeat a pattern (two took
    // jump tables and image indexes for Layer I streams).
    // Farther than kSearchLength, only a long run of Layer III frames (what
    // a file behind a damaged or unknown tag holds) is taken.
    const bool far = offset >= kSearchLength;
    if (far && header.layer != 2)
        return false;
    const int wanted = far ? kFarFollowers : offset == 0 ? 1 : 4;
    int followers = 0;
    MpegFrameHeader current = header;
    size_t at = offset;
    for (; followers < wanted; ++followers)
    {
        const size_t next = at + current.FrameLength();
        MpegFrameHeader following;
        if (next + 4 > size || !following.Parse(buffer + next) || !header.SameStream(following) ||
            following.FrameLength() == 0)
            break;
        // Layers I and II keep one bitrate: decoders need not follow a
        // switch there (ISO/IEC 11172-3), so encoders never make one, and
        // a run that switches is no stream.
        if (header.layer < 2 && following.bitrateIndex != header.bitrateIndex)
            break;
        at = next;
        current = following;
    }
    if (followers == wanted)
        return true;
    if (far)
        return false;
    MpegVbrTag tag;
    if (tag.Parse(header, buffer + offset, offset + length <= size ? length : size - offset))
        return true;
    // A file of one frame, or of fewer frames than wanted behind zero
    // padding (which is no other data): they end the file, or stand before
    // an ID3v1 tag.
    const uint64_t end = bufferStart + at + current.FrameLength();
    return padded && (end == fileLength || (end + Id3v1Tag::kSize == fileLength && AudioEnd() == end));
}

bool CMp3::Probe(const FileHead& head)
{
    return head.size > 0 && !OpensAnotherFormat(head.bytes, head.length < 16 ? head.length : 16);
}

const unsigned char* CMp3::Bytes(uint64_t offset, size_t size, std::unique_ptr<unsigned char[]>& store)
{
    // Inside the head the probe read: no copy.
    if (head != nullptr && offset <= head->length && size <= head->length - offset)
        return head->bytes + offset;
    store.reset(new unsigned char[size]);
    return file->Source().ReadAt(offset, store.get(), size) == size ? store.get() : nullptr;
}

bool CMp3::Open(const FileHead& probed)
{
    if (!Probe(probed))
        return false;
    fileLength = probed.size;
    const uint64_t start = probed.tagEnd;
    if (start >= fileLength)
        return false;
    // The near search first, with the frames that may confirm its last
    // candidate (most files: the head and a block); the far search, with
    // the longer runs it asks for, only when the near one found nothing.
    // Neither buffer is cleared: only the bytes read are looked at.
    const size_t nearSize = kSearchLength + 5 * kMaxFrameLength + 4;
    const size_t farSize = kFarSearchLength + (kFarFollowers + 1) * kMaxFrameLength + 4;
    head = &probed;
    std::unique_ptr<unsigned char[]> store;
    size_t got = static_cast<size_t>(std::min<uint64_t>(nearSize, fileLength - start));
    const unsigned char* buffer = Bytes(start, got, store);
    if (buffer == nullptr)
        return false;
    // Zero bytes in front of the first frame are padding, not other data.
    bool padded = true;
    size_t from = 0;
    for (size_t limit : {kSearchLength, kFarSearchLength})
    {
        if (limit == kFarSearchLength)
        {
            if (got < nearSize)
                break;
            store.reset(new unsigned char[farSize]);
            got = file->Source().ReadAt(start, store.get(), farSize);
            buffer = store.get();
        }
        for (size_t i = from; i < limit && i + 4 <= got; ++i)
        {
            if (buffer[i] == 0xFF && IsConfirmed(buffer, got, i, start, padded))
            {
                frameStart = start + i;
                return true;
            }
            padded = padded && buffer[i] == 0;
        }
        from = limit;
    }
    return false;
}

uint64_t CMp3::AudioEnd()
{
    Id3v1Tag tag;
    return tag.Read(file->Source(), fileLength) ? fileLength - Id3v1Tag::kSize : fileLength;
}

CMp3::FrameWalk CMp3::WalkFrames(const MpegFrameHeader& header, uint64_t audioStart, uint64_t audioBytes)
{
    FrameWalk walk{false, 0, 0, 0, 0, false, false};
    const size_t size = static_cast<size_t>(audioBytes < kWalkLength ? audioBytes : kWalkLength);
    std::unique_ptr<unsigned char[]> store;
    const unsigned char* buffer = size == 0 ? nullptr : Bytes(audioStart, size, store);
    if (buffer == nullptr)
        return walk;
    // Up to the first bytes that are no frame of the stream (a tag, junk,
    // the end of what was read).
    // The last frame may run past what was read: it counts, whole.
    uint64_t at = 0;
    MpegFrameHeader frame;
    while (at + 4 <= size && frame.Parse(&buffer[at]) && header.SameStream(frame) && frame.FrameLength() != 0)
    {
        walk.varies = walk.varies || frame.bitrateIndex != header.bitrateIndex;
        at += frame.FrameLength();
        ++walk.frames;
        if (at <= size)
        {
            walk.wholeFrames = walk.frames;
            walk.wholeBytes = at;
        }
    }
    walk.bytes = at;
    // Fewer than 4 bytes left (no header fits) counts as the end too.
    walk.toEnd = at + 4 > size && size == audioBytes;
    walk.bounded = at >= size && size < audioBytes;
    return walk;
}

CMp3::FrameCount CMp3::CountFrames(const FrameWalk& walk, uint64_t audioBytes)
{
    FrameCount count{false, 0, 0};
    const uint64_t at = walk.bytes;
    if (!walk.varies || at == 0)
        return count;
    count.varies = true;
    if (walk.bounded && at < audioBytes)
    {
        // A stream longer than the part walked: its frames in proportion to
        // the bytes (an estimate).
        count.frames = static_cast<uint64_t>(double(walk.frames) * audioBytes / at);
        count.bytes = audioBytes;
    }
    else
    {
        // The frames walked, and only their bytes: what follows where the
        // frames stop (a tag, junk, damage) is no audio of theirs, and
        // charging it to them would state an absurd average.
        count.frames = walk.frames;
        count.bytes = at < audioBytes ? at : audioBytes;
    }
    return count;
}

bool CMp3::TagFits(const MpegFrameHeader& header, const MpegVbrTag& tag, uint64_t audioBytes,
                   const std::function<const FrameWalk&()>& walk)
{
    const uint32_t length = header.FrameLength();
    const uint64_t declared = tag.bytes > length ? tag.bytes - length : 0;
    // A stream of frames declares at least one.
    if (tag.hasFrames && tag.frames == 0)
        return false;
    const double seconds = double(tag.frames) * header.SamplesPerFrame() / header.SampleRate();
    if (declared != 0)
    {
        const double slack = double(declared) * kTagSlack + kMaxFrameLength;
        const bool near = std::fabs(double(declared) - double(audioBytes)) <= slack;
        const bool cut = !near && declared > audioBytes && (walk().toEnd || walk().bounded);
        if (!near && !cut)
            return false;
        // The counts must agree with each other: no MPEG audio stream
        // averages less than 8 or more than 448 kbit/s.
        if (tag.frames != 0)
        {
            const double kbps = double(declared) * 8.0 / seconds / 1000.0;
            if (kbps < kLowestKbps * (1.0 - kTagSlack) || kbps > kHighestKbps * (1.0 + kTagSlack))
                return false;
        }
        if (!near)
        {
            // The tag's counts, which the duration comes from, are the
            // whole stream's.
            info->GetIntegrity().MarkCut(declared - audioBytes);
            info->GetIntegrity().MarkDurationsFromHeaders();
        }
        return true;
    }
    // A frame count alone: the bytes must hold it at the lowest rate.
    return seconds <= double(audioBytes) * 8.0 / (kLowestKbps * 1000.0) * (1.0 + kTagSlack) + 1.0;
}

void CMp3::FillTrack(const MpegFrameHeader& header, const MpegFrameHeader& audioHeader, bool vbr, uint64_t frames,
                     uint64_t audioBytes)
{
    AudioTrack track = AudioTrack::Zeroed();
    const std::string codec = std::string("MPEG") + (header.IsMpeg1() ? "1" : "2") + " Layer " +
                              std::to_string(header.layer + 1) + (vbr ? " (VBR)" : "");
    track.SetCodec(codec);
    track.channels = header.Channels();
    track.sampleRate = header.SampleRate();

    // The length of the frames when they are counted, the average bitrate
    // of a variable-bitrate stream over it, rounded once. Else the bitrate
    // of the first audio frame, and the bytes at that rate.
    const double seconds = frames != 0 ? double(frames) * header.SamplesPerFrame() / header.SampleRate() : 0.0;
    if (vbr && seconds > 0.0)
        track.bitrate = Rounding::AverageKbps(double(audioBytes), seconds);
    else
        track.bitrate = audioHeader.Bitrate();
    if (seconds > 0.0)
        track.duration = Rounding::Truncate32(seconds);
    else if (track.bitrate != 0)
        track.duration = Rounding::Truncate32(double(audioBytes) * 8.0 / (double(track.bitrate) * 1000.0));
    info->AppendAudioTrack(track);
}

bool CMp3::Analyse(AnalysisProgress*)
{
    unsigned char frame[kMaxFrameLength];
    MpegFrameHeader header;
    if (!file->Seek(frameStart))
        return false;
    const size_t got = file->Read(frame, sizeof frame);
    if (got < 4 || !header.Parse(frame))
        return false;
    const uint32_t length = header.FrameLength();
    MpegVbrTag tag;
    tag.Parse(header, frame, length < got ? length : got);

    // A tag's frame holds no audio: the audio, and the bitrate of a
    // constant-bitrate stream, begin with the frame behind it.
    uint64_t audioStart = frameStart;
    MpegFrameHeader audioHeader = header;
    if (tag.kind != MpegVbrTag::None)
    {
        audioStart = frameStart + length;
        unsigned char next[4];
        MpegFrameHeader following;
        if (file->Seek(audioStart) && file->Read(next, 4) == 4 &&
            following.Parse(next) && header.SameStream(following))
            audioHeader = following;
    }
    const uint64_t audioEnd = AudioEnd();
    uint64_t audioBytes = audioEnd > audioStart ? audioEnd - audioStart : 0;
    // The frames are walked only when the decision needs them.
    std::optional<FrameWalk> walked;
    const std::function<const FrameWalk&()> Walk = [&]() -> const FrameWalk& {
        if (!walked)
            walked = WalkFrames(header, audioStart, audioBytes);
        return *walked;
    };
    if (tag.kind != MpegVbrTag::None && TagFits(header, tag, audioBytes, Walk))
    {
        // The tag's byte count includes its own frame, which holds no
        // audio; it stands for the stream when the file holds it.
        if (tag.bytes > length)
            audioBytes = tag.bytes - length;
        FillTrack(header, audioHeader, tag.IsVbr(), tag.frames, audioBytes);
    }
    else if (tag.kind != MpegVbrTag::None)
    {
        // A tag the bytes contradict: the whole frames that are there.
        const FrameWalk& walk = Walk();
        uint64_t frames = walk.wholeFrames;
        uint64_t bytes = walk.wholeBytes;
        if (walk.bounded && bytes != 0)
        {
            frames = static_cast<uint64_t>(double(walk.wholeFrames) * audioBytes / bytes);
            bytes = audioBytes;
        }
        else if (!walk.toEnd && audioBytes > bytes)
        {
            info->GetIntegrity().MarkJunkAfter(audioBytes - bytes);
        }
        FillTrack(header, audioHeader, tag.IsVbr(), frames, bytes);
    }
    else
    {
        // No tag: a stream whose bitrate varies is counted frame by frame.
        const FrameCount count = CountFrames(Walk(), audioBytes);
        FillTrack(header, audioHeader, count.varies, count.frames, count.varies ? count.bytes : audioBytes);
    }
    AddSurroundingTags(frameStart, fileLength);
    info->SetDuration(0);
    info->SetType("MPEG Audio");
    return true;
}
