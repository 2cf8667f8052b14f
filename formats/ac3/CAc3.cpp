#include "formats/ac3/CAc3.h"

#include "formats/codecs/Ac3Header.h"
#include "formats/codecs/AudioCodecTable.h"
#include "formats/codecs/SyncFrameScan.h"

namespace
{
const uint16_t kAc3Tag = 0x2000;

bool ParseFrame(const unsigned char* bytes, size_t size, const unsigned char* first, SyncFrame& frame)
{
    Ac3Header header;
    if (!SyncFrameScan::ParseInStream(bytes, size, first, header))
        return false;
    frame.length = header.frameSize;
    // E-AC-3: the frames of a dependent substream or of another program
    // (substream 1 to 7) play beside those of the first.
    const bool firstProgram = !header.enhanced || (header.strmtyp != 1 && header.substreamid == 0);
    frame.samples = firstProgram ? header.SamplesPerFrame() : 0;
    frame.sampleRate = header.sampleRate;
    return true;
}

const SyncFrameScan::Format kFrames = {Ac3Header::kSize, "\x0B", ParseFrame, nullptr, 0};
}

CAc3::CAc3(CMediaInfo* info) : CElementaryAudio(info, kFrames) {}

bool CAc3::Probe(const FileHead& head)
{
    return MayStart(head, kFrames);
}

bool CAc3::Analyse(AnalysisProgress*)
{
    Ac3Header header;
    if (!ReadFirstFrame(header))
        return false;
    // AC-3 keeps the bitrate its header names; E-AC-3's substreams add up.
    Fill(Walk(), header.enhanced ? std::string("E-AC-3") : FormatAudioCodec(FindAudioCodec(kAc3Tag), kAc3Tag),
         header.Channels(), header.sampleRate, header.enhanced ? 0 : header.bitrate,
         header.enhanced ? "E-AC-3 Audio" : "AC-3 Audio");
    return true;
}
