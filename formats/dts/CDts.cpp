#include "formats/dts/CDts.h"

#include "formats/codecs/AudioCodecTable.h"
#include "formats/codecs/DtsHeader.h"
#include "formats/codecs/DtsSubstreamHeader.h"
#include "formats/codecs/SyncFrameScan.h"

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

const SyncFrameScan::Format kFrames = {DtsHeader::kSize, ParseFrame, Substream, DtsSubstreamHeader::kSize};
}

CDts::CDts(CMediaInfo* info) : CElementaryAudio(info, kFrames)
{
}

bool CDts::Probe(const FileHead& head)
{
    return MayStart(head, kFrames);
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
