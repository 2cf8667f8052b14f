#include "formats/CMp3.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <wx/ffile.h>

#include "formats/ByteOrder.h"
#include "formats/Id3v2Tag.h"
#include "formats/MpegFrameHeader.h"
#include "formats/MpegVbrTag.h"
#include "model/CMediaInfo.h"

namespace
{
// The longest frame: MPEG-1 Layer II at 384 kbit/s and 32000 Hz, 1728
// bytes, one more with padding. The search reads this much beyond its last
// candidate to see the next header.
const size_t kMaxFrameLength = 1729;

// An ID3v1 tag: the last 128 bytes of the file, starting "TAG".
const uint64_t kId3v1Size = 128;
}

bool CMp3::IsFrameHeader(const unsigned char b[4])
{
    return MpegFrameHeader::IsValid(b);
}

bool CMp3::IsConfirmed(const unsigned char* buffer, size_t size, size_t offset, uint64_t bufferStart)
{
    MpegFrameHeader header;
    if (offset + 4 > size || !header.Parse(buffer + offset))
        return false;
    // Free format: no length to check anything against.
    const uint32_t length = header.FrameLength();
    if (length == 0)
        return false;
    const size_t next = offset + length;
    MpegFrameHeader following;
    if (next + 4 <= size && following.Parse(buffer + next) && header.SameStream(following))
        return true;
    MpegVbrTag tag;
    if (tag.Parse(header, buffer + offset, next <= size ? length : size - offset))
        return true;
    // A stream of one frame ends the file, or stands before its ID3v1 tag.
    const uint64_t end = bufferStart + next;
    return end == fileLength || (end + kId3v1Size == fileLength && AudioEnd() == end);
}

bool CMp3::Open(const wxString& fileName)
{
    if (!OpenFile(fileName))
        return false;
    const wxFileOffset length = file->Length();
    if (length <= 0)
        return false;
    fileLength = static_cast<uint64_t>(length);
    const uint64_t start = Id3v2Tag::SkipAll(*file);
    if (start >= fileLength || !file->Seek(static_cast<wxFileOffset>(start), wxFromStart))
        return false;
    // One read covers every candidate and the frame behind the last one.
    std::vector<unsigned char> buffer(kSearchLength + kMaxFrameLength + 4);
    const size_t got = file->Read(buffer.data(), buffer.size());
    for (size_t i = 0; i < kSearchLength && i + 4 <= got; ++i)
    {
        if (buffer[i] == 0xFF && IsConfirmed(buffer.data(), got, i, start))
        {
            frameStart = start + i;
            return true;
        }
    }
    return false;
}

uint64_t CMp3::AudioEnd()
{
    unsigned char tag[3];
    if (fileLength >= kId3v1Size && file->Seek(static_cast<wxFileOffset>(fileLength - kId3v1Size), wxFromStart) &&
        file->Read(tag, sizeof tag) == sizeof tag && std::memcmp(tag, "TAG", 3) == 0)
        return fileLength - kId3v1Size;
    return fileLength;
}

void CMp3::FillTrack(const MpegFrameHeader& header, const MpegFrameHeader& audioHeader, const MpegVbrTag& tag,
                     uint64_t audioBytes)
{
    AudioTrack track;
    std::memset(&track, 0, sizeof track);
    const std::string codec = std::string("MPEG") + (header.IsMpeg1() ? "1" : "2") + " Layer " +
                              std::to_string(header.layer + 1) + (tag.IsVbr() ? " (VBR)" : "");
    track.SetCodec(codec);
    track.channels = header.Channels();
    track.sampleRate = header.SampleRate();

    // A tag's byte count includes its own frame, which holds no audio; it
    // is trusted over the file's size, which may hold more than the stream.
    const uint32_t tagFrame = header.FrameLength();
    if (tag.bytes > tagFrame)
        audioBytes = tag.bytes - tagFrame;
    // The exact length when a tag counts the frames, the average bitrate of
    // a variable-bitrate stream over it, rounded once. Else the bitrate of
    // the first audio frame, and the bytes at that rate.
    const double seconds = tag.frames != 0 ? double(tag.frames) * header.SamplesPerFrame() / header.SampleRate() : 0.0;
    if (tag.IsVbr() && seconds > 0.0)
        track.bitrate = ByteOrder::Truncate32(double(audioBytes) * 8.0 / seconds / 1000.0 + 0.5);
    else
        track.bitrate = audioHeader.Bitrate();
    if (seconds > 0.0)
        track.duration = ByteOrder::Truncate32(seconds);
    else if (track.bitrate != 0)
        track.duration = ByteOrder::Truncate32(double(audioBytes) * 8.0 / (double(track.bitrate) * 1000.0));
    info->SetAudioTrack(info->AddAudioTrack(), track);
}

bool CMp3::Analyse(wxGauge*, wxButton*, wxApp*)
{
    unsigned char frame[kMaxFrameLength];
    MpegFrameHeader header;
    if (!file->Seek(static_cast<wxFileOffset>(frameStart), wxFromStart))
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
        if (file->Seek(static_cast<wxFileOffset>(audioStart), wxFromStart) && file->Read(next, 4) == 4 &&
            following.Parse(next) && header.SameStream(following))
            audioHeader = following;
    }
    const uint64_t audioEnd = AudioEnd();
    FillTrack(header, audioHeader, tag, audioEnd > audioStart ? audioEnd - audioStart : 0);
    info->SetDuration(0);
    info->SetType("MPEG Audio");
    return true;
}
