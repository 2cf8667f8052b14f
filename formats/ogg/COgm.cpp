#include "formats/ogg/COgm.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include <vorbis/codec.h>

#include "formats/AnalysisProgress.h"
#include "formats/codecs/AudioCodecTable.h"
#include "formats/io/ByteOrder.h"
#include "formats/io/Rounding.h"
#include "formats/ogg/OggFlacHeader.h"
#include "formats/ogg/OpusHeader.h"
#include "formats/ogg/OggSpeexHeader.h"
#include "formats/ogg/TheoraHeader.h"
#include "formats/tags/VorbisComment.h"
#include "formats/codecs/VideoCodecTable.h"
#include "model/AudioTrack.h"
#include "model/CMediaInfo.h"

namespace
{
const long kBlockSize = 32768;        // bytes handed to the sync layer per read
const uint16_t kVorbisTag = 0x674F;
// Codec texts of the Ogg audio mappings, in the style of the table's "Ogg
// Vorbis" row.
const char* const kOpusCodec = "Ogg Opus";
const char* const kFlacCodec = "Ogg FLAC";
const char* const kSpeexCodec = "Ogg Speex";

const uint64_t kWholeScanLimit = 1 << 20;  // files up to 1 MiB are read whole
// The end of a file is read backwards in windows of growing size, up to
// this many bytes, until every audio stream's last page is found.
const int64_t kFirstEndWindow = 16384;
const int64_t kEndLimit = 1 << 20;
// Beyond this many streams at the start, the file is read whole: the set of
// serial numbers that the end is checked against stays small.
const size_t kMaxFirstLinkStreams = 1024;
// Bytes without a capture pattern after which the pages are taken to have
// ended: a page is at most 65,307 bytes, so this is many pages' worth of
// damage, or what follows the media (zeros of a preallocated recording).
const uint64_t kJunkBound = 256 * 1024;
// Comment headers are gathered for this many streams at once. A file read
// at both ends has them looked for in this many bytes behind the first
// pages (they stand on the second page of each stream, within the head the
// probe read).
const size_t kMaxCommentStreams = 64;
const size_t kCommentLookahead = 65536;
// Below the lowest rate at which any Ogg audio codec carries sound (Opus in
// discontinuous transmission still sends a few bytes every 400 ms, pages
// add their headers): a granule position saying more seconds than the
// file's bytes at this rate was not written by an encoder.
const long double kLowestAudioBitsPerSecond = 8.0L;
// Header values beyond these are no stream's: a rate of audio samples
// (above the 45.2 MHz of 1-bit DSD1024), a byte rate of audio (1 Gbit/s), a
// frame rate.
const long double kHighestSampleRate = Rounding::kMaxSampleRate;
const int64_t kHighestAudioBytesPerSecond = Rounding::kMaxAudioBytesPerSecond;
const long double kHighestFrameRate = 1000.0L;

// OGM stream header: the packet type byte, then a 56-byte structure. Offsets
// from the first byte of the packet, little-endian.
const long kOgmHeaderSize = 57;
const int kOgmStreamType = 1;    // 8 bytes, ASCII padded with zeros
const int kOgmSubtype = 9;       // 4 bytes: FourCC, or the audio tag as hex text
const int kOgmTimeUnit = 17;     // signed 64-bit, units of 100 ns
const int kOgmSamplesPerUnit = 25;  // signed 64-bit
const int kOgmWidth = 45;        // video: 32-bit; audio: 16-bit channel count
const int kOgmHeight = 49;       // video: 32-bit; audio: signed 32-bit bytes/s

using ByteOrder::Le16;
using ByteOrder::Le32;
using Rounding::Low32Nearest;

int64_t Le64(const unsigned char* p)
{
    return static_cast<int64_t>(ByteOrder::Le64(p));
}

// Seconds from a position (samples or frames) at the given rate, to the
// nearest second: the position as a 32-bit float, divided by the rate in
// 32-bit float, plus 0.5 truncated. A page on which no packet ends counts one
// more.
uint32_t PositionSeconds(uint64_t position, const ogg_page* page, float rate)
{
    if (rate == 0.0f)
        return 0;
    if (ogg_page_packets(page) == 0)
        ++position;
    const float seconds = static_cast<float>(position) / rate;
    return Low32Nearest(static_cast<double>(seconds));
}

// A stated bitrate in bit/s (Vorbis nominal, Speex) in kbit/s; a value below
// 1 states none: 0.
uint32_t StatedKbps(int64_t bitsPerSecond)
{
    return bitsPerSecond > 0 ? Low32Nearest(static_cast<double>(bitsPerSecond) * 0.001) : 0;
}

// The 4 subtype bytes as a text that ends at the fourth byte or at an earlier
// zero byte.
void SubtypeText(const unsigned char* header, char text[5])
{
    std::memcpy(text, header + kOgmSubtype, 4);
    text[4] = '\0';
}

// samples per unit × 10^7 / time unit: units of 100 ns per second. 0 when
// either field is not above 0 or the result is above highest: no rate.
long double UnitsPerSecond(const unsigned char* header, long double highest)
{
    const int64_t timeUnit = Le64(header + kOgmTimeUnit);
    const int64_t samplesPerUnit = Le64(header + kOgmSamplesPerUnit);
    if (timeUnit <= 0 || samplesPerUnit <= 0)
        return 0.0L;
    const long double rate = static_cast<long double>(samplesPerUnit) * 10000000.0L / timeUnit;
    return rate <= highest ? rate : 0.0L;
}
}

COgm::COgm(CMediaInfo* record)
    : CFormat(record), startLength(0), readSoFar(0), pagesEnd(0), skippedRun(0), wholeScanLimit(kWholeScanLimit),
      readBothEnds(false), bytesSkipped(false), firstPages(0),
      videoRegistered(false), videoSerial(0), videoGranuleShift(-1), videoFramesFromOne(false)
{
}

COgm::~COgm() = default;

bool COgm::Probe(const FileHead& head)
{
    return head.Has(0, "OggS", 4);
}

bool COgm::Open(const FileHead& head)
{
    // The source keeps the length the file had when it was opened: a file
    // that keeps growing while it is read cannot make the scan endless.
    startLength = head.size;
    return Probe(head);
}

bool COgm::Analyse(AnalysisProgress* progress)
{
    if (progress != nullptr)
        progress->Begin(startLength);

    info->SetDuration(0);
    // A file that may be read at both ends: no read-ahead (as opened) until
    // the whole scan is decided on, or the kernel reads megabytes that are
    // never used. With a gauge (the window) no read-ahead at all: one read
    // could then wait for a whole read-ahead window (8 MiB on some disks,
    // seconds on slow storage) and the window would freeze that long; plain
    // 32 KiB reads keep each wait short.
    const bool mayReadEnd = startLength > wholeScanLimit;
    const bool readAhead = progress == nullptr;
    if (!mayReadEnd && readAhead)
        AdviseReadAhead(true);
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    ogg_page page;
    long result;
    bool failed = false;
    bool firstPagesOver = false;
    for (;;)
    {
        result = ReadPage(&sync, &page);
        if (result < 1)
            break;
        // Stopped once the page before has been handled.
        if (Cancelled() || (progress != nullptr && progress->Cancelled()))
        {
            info->GetIntegrity().MarkInterrupted();
            break;
        }
        if (progress != nullptr)
            progress->Advance(static_cast<uint64_t>(readSoFar));
        const bool first = ogg_page_bos(&page) != 0;
        const bool handled = first ? HandleFirstPage(&page) : HandleFurtherPage(&page);
        if (!handled)
        {
            failed = true;
            break;
        }
        // The beginning-of-stream pages of a link stand together at its
        // start: the first other page ends them.
        if (!firstPagesOver && !first)
        {
            firstPagesOver = true;
            // The pages handled so far end where the sync layer's unread
            // data begins.
            const int64_t handledUpTo = readSoFar - (sync.fill - sync.returned);
            if (MayReadBothEnds())
                GatherComments(handledUpTo);
            if (MayReadBothEnds() && ReadEnd(handledUpTo))
            {
                readBothEnds = true;
                // Everything the record needs is read: the gauge goes to its
                // end before it is reset.
                if (progress != nullptr)
                    progress->Advance(startLength);
                break;
            }
            if (mayReadEnd && readAhead)
                AdviseReadAhead(true);
        }
    }
    ogg_sync_clear(&sync);
    ApplyAllPending();
    SetFileTags();

    // Bytes without a page up to the end, or up to where the scan gave up
    // on finding one: no media follows the last page.
    if (!readBothEnds && skippedRun != 0)
        info->GetIntegrity().MarkJunkAfter(startLength - static_cast<uint64_t>(pagesEnd));
    if (!videoRegistered && info->GetAudioTrackCount() == 0 && info->subtitleCount == 0)
        info->GetIntegrity().MarkNoStream();

    // A video stream is a fact of its header: one shorter than half a
    // second lasts 1 s, as in the other containers.
    if (videoRegistered && info->GetDuration() == 0)
        info->SetDuration(1);
    // kbit/s = bytes × 8 / (seconds × 1000), in extended precision.
    const uint32_t duration = info->GetDuration();
    uint32_t bitrate = 0;
    if (duration != 0)
        bitrate = Rounding::Low32AverageKbps(static_cast<long double>(info->videoBytes),
                                             static_cast<long double>(duration));
    info->SetVideoBitrate(bitrate);
    SetAverageBitrates();
    info->SetType(videoRegistered ? "OGG Movie" : "OGG Audio");

    if (progress != nullptr)
        progress->End();
    return !failed && result != -2;
}

long COgm::ReadPage(ogg_sync_state* sync, ogg_page* page)
{
    for (;;)
    {
        const long length = ogg_sync_pageseek(sync, page);
        if (length > 0)
        {
            // The page ends where the sync layer's unread data begins.
            pagesEnd = readSoFar - (sync->fill - sync->returned);
            skippedRun = 0;
            return length;
        }
        if (length < 0)
        {
            bytesSkipped = true;  // damaged data or a bad checksum
            skippedRun += static_cast<uint64_t>(-length);
            if (skippedRun > kJunkBound)
                return 0;  // the pages have ended
            continue;
        }
        const int64_t left = static_cast<int64_t>(startLength) - readSoFar;
        if (left <= 0)
            return 0;
        const long wanted = static_cast<long>(std::min<int64_t>(left, kBlockSize));
        char* buffer = ogg_sync_buffer(sync, wanted);
        if (buffer == nullptr)
            return -2;
        const size_t count = file->Read(buffer, static_cast<size_t>(wanted));
        if (count == 0)
            return 0;
        readSoFar += static_cast<int64_t>(count);
        ogg_sync_wrote(sync, static_cast<long>(count));
    }
}

bool COgm::HandleFirstPage(ogg_page* page)
{
    ++firstPages;
    if (firstLinkSerials.size() <= kMaxFirstLinkStreams)
        firstLinkSerials.insert(static_cast<uint32_t>(ogg_page_serialno(page)));

    ogg_stream_state stream;
    if (ogg_stream_init(&stream, ogg_page_serialno(page)) != 0)
        return false;
    if (ogg_stream_pagein(&stream, page) != 0)
    {
        ogg_stream_clear(&stream);
        return false;
    }

    bool ok = true;
    ogg_packet packet;
    if (ogg_stream_packetout(&stream, &packet) == 1)
    {
        const unsigned char* bytes = packet.packet;
        const size_t size = static_cast<size_t>(packet.bytes);
        OpusHeader opus;
        OggFlacHeader flac;
        OggSpeexHeader speex;
        // The index the next audio track gets.
        const int64_t track = info->GetAudioTrackCount();
        if (packet.bytes > 6 && std::memcmp(bytes + 1, "vorbis", 6) == 0)
        {
            ok = AddVorbisTrack(&packet, page);
            if (ok)
                AwaitComments(page, CommentKind::Vorbis, track);
        }
        else if (size >= 8 && std::memcmp(bytes, "OpusHead", 8) == 0)
        {
            if (opus.Parse(bytes, size))
            {
                AddTrack(page, kOpusCodec, opus.channels, OpusHeader::kGranuleRate, 0, opus.preSkip);
                AwaitComments(page, CommentKind::Opus, track);
            }
        }
        else if (size >= 5 && std::memcmp(bytes, "\x7F" "FLAC", 5) == 0)
        {
            if (flac.Parse(bytes, size))
            {
                AddTrack(page, kFlacCodec, static_cast<uint16_t>(flac.streamInfo.channels), flac.streamInfo.sampleRate,
                         0, 0);
                AwaitComments(page, CommentKind::Flac, track);
            }
        }
        else if (size >= 8 && std::memcmp(bytes, "Speex   ", 8) == 0)
        {
            if (speex.Parse(bytes, size))
            {
                AddTrack(page, kSpeexCodec, speex.channels, speex.rate, StatedKbps(speex.bitrate), 0);
                AwaitComments(page, CommentKind::Speex, track);
            }
        }
        else if (size >= 7 && std::memcmp(bytes, "\x80theora", 7) == 0)
        {
            if (!videoRegistered)
            {
                RegisterTheora(&packet, page);
                if (videoRegistered)
                    AwaitComments(page, CommentKind::Theora, -1);
            }
        }
        else if ((bytes[0] & 7) == 1 && packet.bytes >= kOgmHeaderSize)
        {
            // OGM streams write their comments as Vorbis does.
            if (std::memcmp(bytes + kOgmStreamType, "audio", 5) == 0)
            {
                AddOgmAudioTrack(bytes, page);
                AwaitComments(page, CommentKind::Vorbis, track);
            }
            else if (std::memcmp(bytes + kOgmStreamType, "video", 5) == 0)
            {
                if (!videoRegistered)
                {
                    RegisterOgmVideo(bytes, page);
                    AwaitComments(page, CommentKind::Vorbis, -1);
                }
            }
            else if (std::memcmp(bytes + kOgmStreamType, "text", 4) == 0)
                ++info->subtitleCount;
        }
        // Anything else, a Skeleton stream ("fishead") among them, is no
        // track.
    }
    // Nothing reads the stream state again: audio pages are only looked at
    // for their granule position, video packets are counted from the page
    // headers.
    ogg_stream_clear(&stream);
    return ok;
}

bool COgm::AddVorbisTrack(ogg_packet* packet, ogg_page* page)
{
    vorbis_info vorbisInfo;
    vorbis_comment comment;
    vorbis_info_init(&vorbisInfo);
    vorbis_comment_init(&comment);
    const int result = vorbis_synthesis_headerin(&vorbisInfo, &comment, packet);
    const uint16_t channels = static_cast<uint16_t>(vorbisInfo.channels);
    const uint32_t rate = static_cast<uint32_t>(vorbisInfo.rate);
    const long nominal = vorbisInfo.bitrate_nominal;
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&vorbisInfo);
    if (result < 0)
        return false;
    const char* name = FindAudioCodec(kVorbisTag);
    // An unset nominal bitrate (-1 or 0) leaves the average.
    AddTrack(page, name != nullptr ? name : "Inconnu", channels, rate, StatedKbps(nominal), 0);
    return true;
}

void COgm::AddTrack(ogg_page* page, const std::string& codec, uint16_t channels, uint32_t rate, uint32_t kbps,
                    uint32_t preSkip)
{
    // A rate or stated bitrate no audio has (1 Gbit/s) is none.
    if (rate > kHighestSampleRate)
        rate = 0;
    if (kbps > kHighestAudioBytesPerSecond / 125)
        kbps = 0;
    AudioTrack track = AudioTrack::Zeroed();
    track.SetCodec(codec);
    track.channels = channels;
    track.sampleRate = rate;
    track.bitrate = kbps;
    const uint32_t index = AddAudioSlot(static_cast<uint32_t>(ogg_page_serialno(page)), track);
    audioStreams[index].rate = rate;
    audioStreams[index].preSkip = preSkip;
    audioStreams[index].averageBitrate = kbps == 0;
    audioStreams[index].bytes = static_cast<uint64_t>(page->header_len + page->body_len);
    UpdateAudioDuration(index, page);
}

void COgm::AddOgmAudioTrack(const unsigned char* header, ogg_page* page)
{
    // The format tag is written as hexadecimal text ("2000" for AC3). Text
    // that holds no hexadecimal number gives tag 0.
    char subtype[5];
    SubtypeText(header, subtype);
    unsigned int tag = 0;
    if (std::sscanf(subtype, "%x", &tag) != 1)
        tag = 0;

    AudioTrack track = AudioTrack::Zeroed();
    track.SetCodec(FormatAudioCodec(FindAudioCodec(static_cast<uint16_t>(tag)), tag));
    track.channels = Le16(header + kOgmWidth);
    // Without a usable time unit there is no rate: 0, and the duration
    // stays 0.
    track.sampleRate = Low32Nearest(UnitsPerSecond(header, kHighestSampleRate));
    const int32_t bytesPerSecond = static_cast<int32_t>(Le32(header + kOgmHeight));
    // A byte rate below 0 or above what audio can carry is none.
    const bool stated = bytesPerSecond >= 0 && bytesPerSecond <= kHighestAudioBytesPerSecond;
    track.bitrate = stated ? Low32Nearest(static_cast<double>(bytesPerSecond) * 0.008) : 0;
    const uint32_t index = AddAudioSlot(static_cast<uint32_t>(ogg_page_serialno(page)), track);
    audioStreams[index].rate = track.sampleRate;
    audioStreams[index].averageBitrate = !stated;
    audioStreams[index].bytes = static_cast<uint64_t>(page->header_len + page->body_len);
    UpdateAudioDuration(index, page);
}

void COgm::RegisterOgmVideo(const unsigned char* header, ogg_page* page)
{
    videoRegistered = true;
    videoSerial = static_cast<uint32_t>(ogg_page_serialno(page));

    char fourcc[5];
    SubtypeText(header, fourcc);
    info->SetVideoCodec(FormatVideoCodec(FindVideoCodec(fourcc), fourcc).c_str());
    info->SetWidth(Le32(header + kOgmWidth));
    info->SetHeight(Le32(header + kOgmHeight));
    info->SetFrameRate(static_cast<float>(UnitsPerSecond(header, kHighestFrameRate)));
    UpdateVideoDuration(page);
    // The header packet and every further packet that ends on this page.
    // libogg has accepted this page, so the counter does too.
    videoPackets.Feed(page, info->videoBytes);
}

void COgm::RegisterTheora(ogg_packet* packet, ogg_page* page)
{
    TheoraHeader theora;
    if (!theora.Parse(packet))
        return;  // not a stream libtheora could decode: no video
    videoRegistered = true;
    videoSerial = static_cast<uint32_t>(ogg_page_serialno(page));
    videoGranuleShift = theora.granuleShift;
    videoFramesFromOne = theora.framesFromOne;
    info->SetVideoCodec(FormatVideoCodec(FindVideoCodec("theo"), "theo").c_str());
    info->SetWidth(theora.width);
    info->SetHeight(theora.height);
    // A rate above 1000 fps is no picture rate (a damaged header): not
    // known, and no duration follows from the positions.
    const long double rate = static_cast<long double>(theora.fpsNumerator) / theora.fpsDenominator;
    info->SetFrameRate(rate <= 1000.0L ? static_cast<float>(rate) : 0.0f);
    if (rate > 1000.0L)
        info->GetIntegrity().MarkDamaged(0);
    UpdateVideoDuration(page);
    // As for OGM video: every packet counts, the headers included.
    videoPackets.Feed(page, info->videoBytes);
}

void COgm::AwaitComments(const ogg_page* page, CommentKind kind, int64_t audioIndex)
{
    const uint32_t serial = static_cast<uint32_t>(ogg_page_serialno(page));
    if (pendingComments.size() >= kMaxCommentStreams || pendingComments.count(serial) != 0)
        return;
    PendingComments pending{kind, audioIndex, OggHeaderPacket(1)};
    // The first page holds the first packet, and may begin the second.
    if (pending.packet.Feed(page))
        ApplyComments(pending);
    else
        pendingComments.emplace(serial, pending);
}

void COgm::FeedComments(const ogg_page* page)
{
    const auto found = pendingComments.find(static_cast<uint32_t>(ogg_page_serialno(page)));
    if (found == pendingComments.end() || !found->second.packet.Feed(page))
        return;
    ApplyComments(found->second);
    pendingComments.erase(found);
}

void COgm::GatherComments(int64_t from)
{
    if (pendingComments.empty() || from < 0 || static_cast<uint64_t>(from) >= startLength)
        return;
    const uint64_t left = startLength - static_cast<uint64_t>(from);
    const long size = static_cast<long>(left < kCommentLookahead ? left : kCommentLookahead);
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    char* buffer = ogg_sync_buffer(&sync, size);
    // Read beside the cursor, which the scan goes on from.
    const size_t got = buffer != nullptr ? file->Source().ReadAt(static_cast<uint64_t>(from), buffer, size) : 0;
    ogg_sync_wrote(&sync, static_cast<long>(got));
    ogg_page page;
    while (!pendingComments.empty())
    {
        const long result = ogg_sync_pageseek(&sync, &page);
        if (result == 0)
            break;
        if (result > 0)
            FeedComments(&page);
    }
    ogg_sync_clear(&sync);
    ApplyAllPending();
}

void COgm::ApplyAllPending()
{
    for (const auto& pending : pendingComments)
        ApplyComments(pending.second);
    pendingComments.clear();
}

void COgm::ApplyComments(const PendingComments& pending)
{
    const std::string& packet = pending.packet.Bytes();
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(packet.data());
    const size_t size = packet.size();
    size_t skip = 0;
    switch (pending.kind)
    {
    case CommentKind::Vorbis:
        skip = size >= 7 && std::memcmp(bytes, "\x03vorbis", 7) == 0 ? 7 : size;
        break;
    case CommentKind::Opus:
        skip = size >= 8 && std::memcmp(bytes, "OpusTags", 8) == 0 ? 8 : size;
        break;
    case CommentKind::Speex:
        skip = 0;
        break;
    case CommentKind::Flac:
        skip = size >= 4 && (bytes[0] & 0x7F) == 4 ? 4 : size;
        break;
    case CommentKind::Theora:
        skip = size >= 7 && std::memcmp(bytes, "\x81theora", 7) == 0 ? 7 : size;
        break;
    }
    VorbisComment comment;
    if (skip >= size || !comment.Parse(bytes + skip, size - skip))
        return;
    StreamDetails* details =
        pending.audioIndex < 0 ? &info->VideoDetails() : info->AudioDetails(static_cast<uint32_t>(pending.audioIndex));
    if (details == nullptr)
        return;
    details->tags = comment.tags;
    details->language = comment.language;
}

void COgm::SetFileTags()
{
    const StreamDetails* source = videoRegistered ? &info->VideoDetails() : info->AudioDetails(0);
    if (source != nullptr && info->FileTags().Empty())
        info->FileTags() = source->tags;
    // In a film, a TITLE comment of a sound track names that track.
    if (!videoRegistered)
        return;
    for (uint32_t i = 0; i < info->GetAudioTrackCount(); ++i)
    {
        StreamDetails* details = info->AudioDetails(i);
        if (details != nullptr && details->title.empty())
            details->title = details->tags.First(TagKey::Title);
    }
}

bool COgm::HandleFurtherPage(ogg_page* page)
{
    const uint32_t serial = static_cast<uint32_t>(ogg_page_serialno(page));
    if (!pendingComments.empty())
        FeedComments(page);
    if (videoRegistered && serial == videoSerial)
    {
        UpdateVideoDuration(page);
        return videoPackets.Feed(page, info->videoBytes);
    }
    const auto found = audioSerials.find(serial);
    if (found != audioSerials.end())
    {
        audioStreams[found->second].bytes += static_cast<uint64_t>(page->header_len + page->body_len);
        UpdateAudioDuration(found->second, page);
    }
    return true;
}

uint32_t COgm::AddAudioSlot(uint32_t serial, const AudioTrack& track)
{
    const uint32_t index = info->AppendAudioTrack(track);
    audioStreams.resize(index + 1, AudioStream{0, 0, false, 0, -1});
    // A serial met again keeps pointing at its first track.
    audioSerials.emplace(serial, index);
    return index;
}

void COgm::UpdateVideoDuration(const ogg_page* page)
{
    // A page without a known position (granule position -1, or any
    // negative value) never raises a duration.
    const int64_t granule = ogg_page_granulepos(page);
    if (granule < 0)
        return;
    uint64_t frames = static_cast<uint64_t>(granule);
    if (videoGranuleShift >= 0)
    {
        TheoraHeader theora;
        theora.granuleShift = videoGranuleShift;
        theora.framesFromOne = videoFramesFromOne;
        frames = theora.Frames(granule);
    }
    const uint32_t seconds = PositionSeconds(frames, page, info->GetFrameRate());
    // As for audio: a position the file's bytes cannot last to was
    // overwritten, and the pages around it say how long the stream is.
    if (seconds > 1.0 + static_cast<double>(startLength) / Rounding::kMinBytesPerSecond)
    {
        info->GetIntegrity().MarkDamaged(0);
        return;
    }
    if (seconds > info->GetDuration())
        info->SetDuration(seconds);
}

void COgm::UpdateAudioDuration(uint32_t track, const ogg_page* page)
{
    const int64_t granule = ogg_page_granulepos(page);
    if (granule < 0)
        return;
    if (!PlausibleGranule(track, granule, startLength))
    {
        // Overwritten: the pages around it say how long the stream is.
        info->GetIntegrity().MarkDamaged(0);
        return;
    }
    AudioStream& stream = audioStreams[track];
    stream.lastGranule = std::max(stream.lastGranule, granule);
    // Opus: the samples dropped at the start are no part of the duration.
    const uint64_t position =
        static_cast<uint64_t>(granule) > stream.preSkip ? static_cast<uint64_t>(granule) - stream.preSkip : 0;
    const uint32_t seconds = PositionSeconds(position, page, static_cast<float>(info->GetAudioSampleRate(track)));
    if (seconds > info->GetAudioDuration(track))
        info->SetAudioTrackDuration(track, seconds);
}

bool COgm::PlausibleGranule(uint32_t track, int64_t granule, uint64_t fileEnd) const
{
    const AudioStream& stream = audioStreams[track];
    if (stream.rate == 0)
        return true;  // no duration follows from it
    const long double seconds = static_cast<long double>(granule - std::min<int64_t>(granule, stream.preSkip)) / stream.rate;
    return seconds <= 1.0L + static_cast<long double>(fileEnd) * 8.0L / kLowestAudioBitsPerSecond;
}

void COgm::SetAverageBitrates()
{
    for (uint32_t index = 0; index < audioStreams.size(); ++index)
    {
        const AudioStream& stream = audioStreams[index];
        if (!stream.averageBitrate || stream.rate == 0 || stream.lastGranule <= static_cast<int64_t>(stream.preSkip))
            continue;
        const long double seconds =
            static_cast<long double>(stream.lastGranule - static_cast<int64_t>(stream.preSkip)) / stream.rate;
        // In a file of one stream, the file is that stream: its length is
        // known without reading every page.
        // Bytes after the last page are no part of it.
        const uint64_t bytes =
            firstPages == 1 ? startLength - info->GetIntegrity().BytesAfter() : stream.bytes;
        info->SetAudioTrackBitrate(index, Rounding::Low32AverageKbps(static_cast<long double>(bytes), seconds));
    }
}

bool COgm::MayReadBothEnds() const
{
    if (startLength <= wholeScanLimit || videoRegistered || bytesSkipped ||
        firstLinkSerials.size() > kMaxFirstLinkStreams)
        return false;
    // An average bitrate in a file of several streams needs every page.
    if (firstPages > 1)
    {
        for (const AudioStream& stream : audioStreams)
            if (stream.averageBitrate)
                return false;
    }
    return true;
}

bool COgm::ReadEnd(int64_t handledUpTo)
{
    // The last page with a known granule position of every audio stream,
    // by track index.
    std::vector<std::string> lastPages(audioStreams.size());
    bool ok = false;
    const int64_t length = static_cast<int64_t>(startLength);
    for (int64_t window = kFirstEndWindow;; window *= 4)
    {
        const int64_t start = std::max<int64_t>(handledUpTo, length - window);
        file->Seek(static_cast<uint64_t>(start));
        ogg_sync_state sync;
        ogg_sync_init(&sync);
        const long size = static_cast<long>(length - start);
        char* buffer = ogg_sync_buffer(&sync, size);
        bool damaged = buffer == nullptr || file->Read(buffer, static_cast<size_t>(size)) != static_cast<size_t>(size);
        if (!damaged)
            ogg_sync_wrote(&sync, size);
        bool synced = false;
        long consumed = 0;
        ogg_page page;
        while (!damaged)
        {
            const long result = ogg_sync_pageseek(&sync, &page);
            if (result == 0)
                break;
            consumed += result < 0 ? -result : result;
            if (result < 0)
            {
                // Before the first page: the tail of a page cut by the
                // window. After it: damage.
                damaged = synced;
                continue;
            }
            synced = true;
            const uint32_t serial = static_cast<uint32_t>(ogg_page_serialno(&page));
            // A new link, or a stream that did not begin at the start: a
            // chained file, read whole.
            if (ogg_page_bos(&page) || firstLinkSerials.count(serial) == 0)
            {
                damaged = true;
                break;
            }
            const auto found = audioSerials.find(serial);
            if (found != audioSerials.end() && ogg_page_granulepos(&page) >= 0)
            {
                if (!PlausibleGranule(found->second, ogg_page_granulepos(&page), startLength))
                {
                    // Overwritten: the last page before it tells the length.
                    info->GetIntegrity().MarkDamaged(0);
                    continue;
                }
                lastPages[found->second].assign(reinterpret_cast<const char*>(page.header), page.header_len)
                    .append(reinterpret_cast<const char*>(page.body), page.body_len);
            }
        }
        // The last page must end the file: a page cut off there is damage.
        damaged = damaged || !synced || consumed != size;
        ogg_sync_clear(&sync);
        if (damaged)
            break;
        bool complete = true;
        for (const std::string& last : lastPages)
            complete = complete && !last.empty();
        if (complete)
        {
            ok = true;
            break;
        }
        if (start == handledUpTo || window >= kEndLimit)
            break;
    }
    if (!ok)
    {
        // The whole scan goes on from where its reads stopped; should the
        // file refuse to go back there, it reads nothing more.
        file->Seek(static_cast<uint64_t>(readSoFar));
        return false;
    }

    for (size_t i = 0; i < lastPages.size(); ++i)
    {
        std::string& last = lastPages[i];
        // A page as the sync layer hands it out: header, then body.
        ogg_page page;
        page.header = reinterpret_cast<unsigned char*>(&last[0]);
        page.header_len = 27 + page.header[26];
        page.body = page.header + page.header_len;
        page.body_len = static_cast<long>(last.size()) - page.header_len;
        HandleFurtherPage(&page);
    }
    return true;
}
