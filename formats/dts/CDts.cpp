#include "formats/dts/CDts.h"

#include <cstring>

#include "formats/codecs/AudioCodecTable.h"
#include "formats/codecs/DtsHeader.h"
#include "formats/codecs/DtsSubstreamHeader.h"
#include "formats/codecs/SyncFrameScan.h"
#include "formats/io/ByteOrder.h"

namespace
{
const uint16_t kDtsTag = 0x2001;

bool ParseFrame(const unsigned char* bytes, size_t size, const unsigned char* first, SyncFrame& frame)
{
    DtsHeader header;
    if (!SyncFrameScan::ParseInStream(bytes, size, first, header))
        return false;
    frame.length = header.frameSize;
    frame.samples = header.SamplesPerFrame();
    frame.sampleRate = header.sampleRate;
    return true;
}

uint32_t Substream(const unsigned char* bytes, size_t size)
{
    DtsSubstreamHeader header;
    return header.Parse(bytes, size) ? header.frameSize : 0;
}

const char kFileMagic[] = "DTSHDHDR";
const char kStreamChunk[] = "STRMDATA";
// The chunks before the stream: header, file info, metadata, navigation
// tables... a dozen in the files seen.
const int kMaxChunks = 64;

const SyncFrameScan::Format kFrames = {DtsHeader::kSize, "\x7F\xFE", ParseFrame, Substream, DtsSubstreamHeader::kSize};
}

CDts::CDts(CMediaInfo* info) : CElementaryAudio(info, kFrames) {}

bool CDts::Probe(const FileHead& head)
{
    return head.Has(0, kFileMagic, 8) || MayStart(head, kFrames);
}

bool CDts::Open(const FileHead& head)
{
    if (!head.Has(0, kFileMagic, 8))
        return CElementaryAudio::Open(head);
    // The file is claimed by its magic; without a stream chunk whose frames
    // read, Analyse finds no frame at 0.
    uint64_t at = 0;
    for (int i = 0; i < kMaxChunks && at + 16 <= head.size; ++i)
    {
        unsigned char chunk[16];
        if (file->Source().ReadAt(at, chunk, sizeof chunk) != sizeof chunk)
            break;
        const uint64_t size = ByteOrder::Be64(chunk + 8);
        const uint64_t start = at + 16;
        if (std::memcmp(chunk, kStreamChunk, 8) == 0)
        {
            FindFirstFrame(start, size < head.size - start ? start + size : head.size);
            break;
        }
        if (size >= head.size - start)
            break;
        at = start + size;
    }
    return true;
}

bool CDts::Analyse(AnalysisProgress*)
{
    DtsHeader header;
    if (!ReadFirstFrame(header))
        return false;
    const SyncFrameScan::Count count = Walk();
    // The channels and rate are the core's; a DTS-HD extension may add to
    // them, and its bytes to the core's nominal bitrate.
    Fill(count, FormatAudioCodec(count.extended ? "DTS-HD" : FindAudioCodec(kDtsTag), kDtsTag), header.Channels(),
         header.sampleRate, count.extended ? 0 : header.NominalBitrate(), "DTS Audio");
    return true;
}
