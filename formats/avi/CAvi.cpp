#include "formats/avi/CAvi.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <string>


#include "formats/codecs/AudioCodecTable.h"
#include "formats/avi/AviMainHeader.h"
#include "formats/avi/AviStreamHeader.h"
#include "formats/riff/BitmapInfoHeader.h"
#include "formats/io/ByteOrder.h"
#include "formats/io/Rounding.h"
#include "formats/mpeg/MpegFrameHeader.h"
#include "formats/io/BlockReader.h"
#include "formats/codecs/VideoCodecTable.h"
#include "formats/riff/WaveFormatEx.h"
#include "formats/tags/AudioFileTags.h"
#include "model/AudioTrack.h"
#include "model/CMediaInfo.h"

namespace
{
bool IsFourCC(const char* bytes, const char* code)
{
    return std::memcmp(bytes, code, 4) == 0;
}

// Frames per second from the frame period in microseconds; a period of 0
// gives an infinite rate.
float FrameRate(uint32_t microSecPerFrame)
{
    if (microSecPerFrame == 0)
        return std::numeric_limits<float>::infinity();
    return static_cast<float>(1000000.0 / microSecPerFrame);
}

// kbit/s of the whole file: the stored frame rate times the bytes of the
// "movi" list (its 4-byte type included), over the frame count.
uint32_t TotalBitrate(float frameRate, uint32_t moviSize, uint32_t totalFrames)
{
    const double kbps = static_cast<double>(frameRate) * moviSize * 8.0 / (static_cast<double>(totalFrames) * 1000.0);
    return Rounding::Nearest(kbps);
}

bool ReadU32(BlockReader& reader, uint32_t& value)
{
    unsigned char bytes[4];
    if (reader.Read(bytes, sizeof bytes) == 0)
        return false;
    value = ByteOrder::Le32(bytes);
    return true;
}

// A chunk's size field, and the data that follows it.
bool ReadChunkSize(BlockReader& reader, ChunkWalker::Chunk& chunk)
{
    uint32_t size;
    if (!ReadU32(reader, size))
        return false;
    chunk.start = reader.Tell();
    chunk.size = size;
    return true;
}

// Reads a four-character code and compares it with the expected one.
bool ReadCode(BlockReader& reader, const char* expected)
{
    char code[8];
    const size_t count = std::strlen(expected);
    return reader.Read(code, count) != 0 && std::memcmp(code, expected, count) == 0;
}

// MPEG audio in AVI: the MPEG-1 Layer I/II and the MPEG Layer III format tags.
bool IsMpegAudio(uint16_t formatTag)
{
    return formatTag == 0x0050 || formatTag == 0x0055;
}

// The stream number that a movi chunk's identifier opens with ("01wb").
bool ChunkStream(const char* id, uint32_t& stream)
{
    if (id[0] < '0' || id[0] > '9' || id[1] < '0' || id[1] > '9')
        return false;
    stream = static_cast<uint32_t>((id[0] - '0') * 10 + (id[1] - '0'));
    return true;
}

// How many chunks at the start of "movi" are looked at for the rates that
// audio streams do not declare (the walk stops once every such stream has
// shown its frames: a writer may put many chunks of video or of one track
// before another track's first), and how many frames of each stream must
// agree: a variable-bitrate stream changes rate within its first frames.
const size_t kRateChunks = 1024;
const int kRateFrames = 8;

// How far (relative) the main header's frame rate may stand from the video
// stream header's rate/scale before the stream header is believed: periods
// rounded to whole microseconds stay far within it.
const double kRateTolerance = 0.01;
// The stream header's rate is believed only within these (frames per
// second): a rate outside them is a damaged field, not a video.
const double kLowestFrameRate = 0.5;
const double kHighestFrameRate = 1000.0;

// The most of an "idx1" index that is read (16 bytes an entry): enough for
// hours of video and audio chunks.
const uint64_t kIndexBytes = 1 << 23;

// The lowest rate any stream is stored at: 8 kbit/s.
const uint64_t kLowestBytesPerSecond = 1000;

// Before "movi", a chunk of odd size may lack its pad byte: a chunk
// identifier right behind its data is taken as the next chunk. Within
// "movi" the pad byte is always stepped over.
const ChunkWalker::Rules kHeaderRules = {ChunkWalker::Order::Little, ChunkWalker::Pad::PreferUnpadded, true, 0};
const ChunkWalker::Rules kMoviRules = {ChunkWalker::Order::Little, ChunkWalker::Pad::Always, false, kRateChunks};

// The fields of a "strf" chunk that the analysis needs are its first bytes,
// up to biCompression at offset 16 of a BITMAPINFOHEADER and
// nAvgBytesPerSec at offset 8 of a WAVEFORMATEX. A structure cut short
// reads as zeros past the end of the file, as long as the file reaches
// into that last field.
const size_t kLastVideoField = 16;
const size_t kLastAudioField = 8;
}

bool CAvi::Probe(const FileHead& head)
{
    // "RIFF" size "AVI " "LIST" size "hdrl" "avih"
    return head.Has(0, "RIFF", 4) && head.Has(8, "AVI LIST", 8) && head.Has(20, "hdrlavih", 8);
}

bool CAvi::Open(const FileHead& head)
{
    return Probe(head);
}

bool CAvi::ReadMainHeader(BlockReader& reader, AviMainHeader& header, Chunk& chunk)
{
    if (!ReadChunkSize(reader, chunk))
        return false;
    unsigned char bytes[AviMainHeader::kSize];
    const size_t got = reader.Read(bytes, sizeof bytes);
    if (got == 0)
        return false;
    headersWhole = header.Parse(bytes, got);
    info->SetFrameRate(FrameRate(header.microSecPerFrame));
    info->SetWidth(Rounding::PictureSide(header.width));
    info->SetHeight(Rounding::PictureSide(header.height));
    if (info->GetWidth() != header.width || info->GetHeight() != header.height)
        info->GetIntegrity().MarkDamaged(0);
    return true;
}

uint32_t CAvi::PlausibleSeconds(const AviStreamHeader& header)
{
    // Each frame or chunk of samples has a chunk header of 8 bytes at least
    // in the file (or, cut short, in the RIFF size it declares), samples of
    // a fixed size take that many bytes each, and no stream is stored at
    // less than 8 kbit/s. A length beyond that is a damaged field: the
    // length is not known then.
    const uint64_t bytes = riffSize > fileLength ? riffSize : fileLength;
    const uint64_t needed = header.sampleSize != 0 ? uint64_t(header.length) * header.sampleSize
                                                   : uint64_t(header.length) * 8;
    const uint32_t seconds = header.Seconds();
    if (needed <= bytes && seconds <= bytes / kLowestBytesPerSecond + 1)
        return seconds;
    info->GetIntegrity().MarkDamaged(0);
    return 0;
}

CAvi::Step CAvi::ReadStreamList(BlockReader& reader, uint32_t stream, Chunk& chunk)
{
    // A file cut before this list (a partial download) ends the streams.
    char id[4];
    if (!reader.Seek(chunk.start + chunk.size) || reader.Read(id, 4) == 0)
        return FileEnds;
    if (!IsFourCC(id, "LIST") || !ReadChunkSize(reader, chunk))
        return Broken;
    uint32_t headerSize;
    if (!ReadCode(reader, "strlstrh") || !ReadU32(reader, headerSize))
        return Broken;
    const uint64_t headerStart = reader.Tell();
    unsigned char bytes[AviStreamHeader::kSize];
    const size_t got = reader.Read(bytes, sizeof bytes);
    if (got == 0)
        return Broken;
    AviStreamHeader header;
    if (!header.Parse(bytes, got))
        headersWhole = false;

    // "strf" follows "strh" directly, its data after a 4-byte chunk size.
    if (header.IsVideo())
    {
        // A video stream is there whatever its length: one that plays for
        // less than half a second (or declares no length) shows 1 s, as 0
        // would read as no video.
        const uint32_t seconds = PlausibleSeconds(header);
        info->SetDuration(seconds != 0 ? seconds : 1);
        // The stream's own rate/scale is the frame rate that players use;
        // a main header frame period that contradicts it is not believed.
        if (!videoSeen && header.rate != 0 && header.scale != 0)
        {
            const double streamRate = double(header.rate) / header.scale;
            const double mainRate = info->GetFrameRate();
            const bool plausible = streamRate >= kLowestFrameRate && streamRate <= kHighestFrameRate;
            if (plausible && !(std::fabs(mainRate - streamRate) <= streamRate * kRateTolerance))
                info->SetFrameRate(static_cast<float>(streamRate));
        }
        videoSeen = true;
        unsigned char format[BitmapInfoHeader::kSize];
        size_t formatBytes;
        if (!ReadStreamFormat(reader, headerStart + headerSize, format, sizeof format, kLastVideoField, formatBytes))
            return Broken;
        BitmapInfoHeader bitmap;
        bitmap.Parse(format, formatBytes);
        // A damaged picture size in the main header: the stream format's.
        if (info->GetWidth() == 0 || info->GetHeight() == 0)
        {
            info->SetWidth(Rounding::PictureSide(bitmap.width));
            info->SetHeight(Rounding::PictureSide(bitmap.height));
        }
        // An unknown compression code (0 for plain bitmaps) falls back to
        // the stream's handler, which is then shown whether known or not.
        const char* shown = bitmap.compression;
        const char* description = FindVideoCodec(bitmap.compression);
        if (description == nullptr)
        {
            shown = header.handler;
            description = FindVideoCodec(header.handler);
        }
        info->SetVideoCodec(FormatVideoCodec(description, shown).c_str());
    }
    else if (header.IsAudio())
    {
        // The entry exists before its "strf" is checked: a failure below
        // leaves it zeroed in the record.
        const uint32_t index = info->AddAudioTrack();
        unsigned char format[WaveFormatEx::kSize];
        size_t formatBytes;
        if (!ReadStreamFormat(reader, headerStart + headerSize, format, sizeof format, kLastAudioField, formatBytes))
            return Broken;
        WaveFormatEx wave;
        wave.Parse(format, formatBytes);
        AudioTrack track = AudioTrack::Zeroed();
        track.SetCodec(FormatAudioCodec(FindAudioCodec(wave.formatTag), wave.formatTag));
        track.channels = wave.channels;
        // No audio is sampled above 50 MHz: a damaged field, not known.
        track.sampleRate = wave.samplesPerSec <= Rounding::kMaxSampleRate ? wave.samplesPerSec : 0;
        if (track.sampleRate != wave.samplesPerSec)
            info->GetIntegrity().MarkDamaged(0);
        track.bitrate = Rounding::AudioKbpsFromBytes(wave.avgBytesPerSec);
        track.duration = PlausibleSeconds(header);
        info->SetAudioTrack(index, track);
        if (wave.avgBytesPerSec == 0)
            unknownRates.push_back(UnknownRate{index, stream, wave.formatTag, track, false});
        if (header.sampleSize != 0 && header.rate != 0)
            byteRates.push_back(
                ByteRateStream{index, stream, header.sampleSize, header.scale, header.rate, header.length});
    }
    // Text, MIDI and other streams are passed over.
    return Done;
}

bool CAvi::ReadStreamFormat(BlockReader& reader, uint64_t position, unsigned char* format, size_t size,
                            size_t lastField, size_t& got)
{
    if (!reader.Seek(position) || !ReadCode(reader, "strf") || !reader.Seek(reader.Tell() + 4))
        return false;
    got = reader.Read(format, size);
    if (got <= lastField)
        return false;
    if (got < lastField + 4)
        headersWhole = false;
    return true;
}

bool CAvi::WalkToMovi(BlockReader& reader, Chunk& chunk)
{
    // Through whatever the header list and the file hold before "movi"
    // ("JUNK", "LIST" "INFO", "IDIT", "LIST" "odml", ...), nesting not told
    // apart. The walk ends, without "movi", at the end of the file, at a
    // chunk that claims more than the file holds (the file was cut inside
    // it) or at bytes that are no chunk identifier.
    ChunkWalker walker(reader, fileLength, kHeaderRules);
    while (walker.Next(chunk))
    {
        char type[4];
        if (chunk.Is("LIST") && reader.Read(type, 4) == 4 && IsFourCC(type, "movi"))
            return true;
        if (chunk.Is("LIST") && IsFourCC(type, "INFO") && walker.Present(chunk) >= 4)
            AudioFileTags::ReadRiffInfoAt(file->Source(), chunk.start + 4, walker.Present(chunk) - 4,
                                          info->FileTags());
    }
    return false;
}

void CAvi::ReadUnknownRates(BlockReader& reader, const Chunk& movi)
{
    struct Frames
    {
        int seen = 0;
        uint32_t bitrate = 0;
        bool agree = true;
    };
    std::vector<Frames> frames(unknownRates.size());
    ChunkWalker walker(reader, fileLength, kMoviRules, movi.start + movi.size);
    Chunk chunk = movi;
    bool more = walker.Enter(chunk);
    size_t waiting = 0;  // MPEG audio streams whose frames are still to be seen
    for (const UnknownRate& unknown : unknownRates)
        waiting += IsMpegAudio(unknown.formatTag) ? 1 : 0;
    while (more && waiting != 0)
    {
        // "LIST" "rec " groups chunks: step into it.
        if (chunk.Is("LIST"))
        {
            more = walker.Enter(chunk);
            continue;
        }
        const uint64_t length = chunk.size;
        uint32_t stream;
        for (size_t i = 0; i < unknownRates.size() && ChunkStream(chunk.id, stream); ++i)
        {
            if (unknownRates[i].stream != stream || !IsMpegAudio(unknownRates[i].formatTag) ||
                frames[i].seen >= kRateFrames)
                continue;
            // Muxers start each chunk with a frame.
            unsigned char bytes[4];
            MpegFrameHeader header;
            const bool valid =
                length >= 4 && reader.Read(bytes, 4) == 4 && header.Parse(bytes) && header.Bitrate() != 0;
            if (!valid || (frames[i].seen > 0 && header.Bitrate() != frames[i].bitrate))
                frames[i].agree = false;
            else
                frames[i].bitrate = header.Bitrate();
            if (++frames[i].seen == kRateFrames)
                --waiting;
        }
        more = walker.Next(chunk);
    }
    for (size_t i = 0; i < unknownRates.size(); ++i)
    {
        if (frames[i].seen == 0 || !frames[i].agree)
            continue;
        unknownRates[i].track.bitrate = frames[i].bitrate;
        unknownRates[i].known = true;
        info->SetAudioTrack(unknownRates[i].index, unknownRates[i].track);
    }
}

void CAvi::ReadByteRateLengths(const Chunk& movi)
{
    if (byteRates.empty())
        return;
    // "idx1" follows the "movi" list: 16 bytes an entry, the chunk
    // identifier, flags, offset and the chunk's data size.
    const uint64_t at = movi.start + movi.size + (movi.size & 1);
    unsigned char header[8];
    if (at + sizeof header > fileLength || file->Source().ReadAt(at, header, sizeof header) != sizeof header ||
        std::memcmp(header, "idx1", 4) != 0)
        return;
    uint64_t size = ByteOrder::Le32(header + 4);
    if (size > fileLength - at - sizeof header)
        return;
    // A bounded read: an index too large for it is left alone.
    if (size > kIndexBytes)
        return;
    std::vector<unsigned char> index(static_cast<size_t>(size));
    if (file->Source().ReadAt(at + sizeof header, index.data(), index.size()) != index.size())
        return;
    std::vector<uint64_t> bytes(byteRates.size(), 0);
    for (size_t entry = 0; entry + 16 <= index.size(); entry += 16)
    {
        uint32_t stream;
        const char* id = reinterpret_cast<const char*>(&index[entry]);
        if (!ChunkStream(id, stream) || id[2] != 'w' || id[3] != 'b')
            continue;
        for (size_t i = 0; i < byteRates.size(); ++i)
        {
            if (byteRates[i].stream == stream)
                bytes[i] += ByteOrder::Le32(&index[entry + 12]);
        }
    }
    for (size_t i = 0; i < byteRates.size(); ++i)
    {
        // The bytes rule where the time units they hold and the header's
        // length disagree by more than 1 %: a length the writer got wrong.
        const ByteRateStream& stream = byteRates[i];
        const uint64_t units = bytes[i] / stream.sampleSize;
        const uint64_t gap = units > stream.length ? units - stream.length : stream.length - units;
        if (units == 0 || units > 0xFFFFFFFFu || gap * 100 <= units)
            continue;
        info->SetAudioTrackDuration(stream.index, Rounding::RoundedRatio(units * stream.scale, stream.rate));
    }
}

void CAvi::SetBitrates(const AviMainHeader& header, uint32_t moviSize)
{
    for (const UnknownRate& unknown : unknownRates)
    {
        // An audio stream of unknown rate: the video's share of the total
        // cannot be told.
        if (!unknown.known)
        {
            info->SetVideoBitrate(0);
            return;
        }
    }
    const uint32_t total = TotalBitrate(info->GetFrameRate(), moviSize, header.totalFrames);
    uint64_t audio = 0;
    for (uint32_t i = 0; i < info->GetAudioTrackCount(); ++i)
        audio += info->GetAudioBitrate(i);
    // Audio declared above the total leaves nothing for the video.
    info->SetVideoBitrate(Rounding::VideoKbps(total, audio));
}

bool CAvi::Analyse(AnalysisProgress*)
{
    // Positions are 64-bit: start + size cannot wrap, and a position past
    // the end of the file fails, so each step of the walks moves forward by
    // at least the 8 bytes of a chunk header and ends within the file.
    fileLength = file->Length();
    unsigned char riff[4];
    if (file->Source().ReadAt(4, riff, sizeof riff) == sizeof riff)
        riffSize = 8 + static_cast<uint64_t>(ByteOrder::Le32(riff));
    if (riffSize > fileLength)
    {
        info->GetIntegrity().MarkCut(riffSize - fileLength);
        // Durations come from the stream headers.
        info->GetIntegrity().MarkDurationsFromHeaders();
    }
    BlockReader reader(file->Source(), 28, fileLength);

    AviMainHeader header;
    Chunk chunk{};
    if (!ReadMainHeader(reader, header, chunk))
        return false;
    // A file cut short after whole headers (a partial download) keeps what
    // they say; the bitrate of a file cut before "movi" is not known.
    Step streams = Done;
    for (uint32_t stream = 0; stream < header.streams && streams == Done; ++stream)
        streams = ReadStreamList(reader, stream, chunk);
    if (streams == Broken)
        return false;
    // Headers cut inside a field read as zeros: nothing to report then.
    const bool moviFound = streams == Done && WalkToMovi(reader, chunk);
    if (!moviFound && !headersWhole)
        return false;
    if (moviFound)
    {
        ReadUnknownRates(reader, chunk);
        ReadByteRateLengths(chunk);
        SetBitrates(header, static_cast<uint32_t>(chunk.size));
    }
    else
    {
        info->SetVideoBitrate(0);
    }
    info->SetType("AVI Video");
    return true;
}
