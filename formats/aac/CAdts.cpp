#include "formats/aac/CAdts.h"

#include "formats/codecs/AdtsHeader.h"
#include "formats/codecs/AudioCodecTable.h"
#include "formats/codecs/SyncFrameScan.h"

namespace
{
const uint16_t kAacTag = 0x00FF;

bool ParseFrame(const unsigned char* bytes, size_t size, const unsigned char* first, SyncFrame& frame)
{
    AdtsHeader header;
    if (!SyncFrameScan::ParseInStream(bytes, size, first, header))
        return false;
    frame.length = header.frameLength;
    frame.samples = header.SamplesPerFrame();
    frame.sampleRate = header.SampleRate();
    return true;
}

const SyncFrameScan::Format kFrames = {AdtsHeader::kSize, "\xFF", ParseFrame, nullptr, 0};
}

CAdts::CAdts(CMediaInfo* info) : CElementaryAudio(info, kFrames) {}

bool CAdts::Probe(const FileHead& head)
{
    return MayStart(head, kFrames);
}

bool CAdts::Analyse(AnalysisProgress*)
{
    AdtsHeader header;
    if (!ReadFirstFrame(header))
        return false;
    // The profile as the header names it: SBR (HE-AAC) in an ADTS stream is
    // implicit, an LC header over the core rate.
    Fill(Walk(), FormatAudioCodec(header.ProfileName(), kAacTag), header.Channels(), header.SampleRate(), 0,
         "AAC Audio");
    return true;
}
