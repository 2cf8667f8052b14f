#include "formats/amr/CAmr.h"

namespace
{
const char kNarrowMagic[] = "#!AMR\n";
const char kWideMagic[] = "#!AMR-WB\n";

// Bytes of a frame, its header byte included, by frame type: the speech
// modes, SID (comfort noise), and a lone header for the reserved types and
// NO_DATA (15).
const uint8_t kNarrowSizes[16] = {13, 14, 16, 18, 20, 21, 27, 32, 6, 1, 1, 1, 1, 1, 1, 1};
const uint8_t kWideSizes[16] = {18, 24, 33, 37, 41, 47, 51, 59, 61, 6, 1, 1, 1, 1, 1, 1};

// Every frame stands for 20 ms: 160 samples at 8 kHz, 320 at 16 kHz.
template <const uint8_t* Sizes, uint32_t Rate>
bool ParseFrame(const unsigned char* bytes, size_t size, const unsigned char*, SyncFrame& frame)
{
    if (size < 1)
        return false;
    frame.length = Sizes[(bytes[0] >> 3) & 0x0F];
    frame.sampleRate = Rate;
    frame.samples = Rate / 50;
    return true;
}

const SyncFrameScan::Format kNarrowFrames = {1, "", ParseFrame<kNarrowSizes, 8000>, nullptr, 0};
const SyncFrameScan::Format kWideFrames = {1, "", ParseFrame<kWideSizes, 16000>, nullptr, 0};
}

CAmr::CAmr(CMediaInfo* info) : CElementaryAudio(info, kNarrowFrames) {}

bool CAmr::Probe(const FileHead& head)
{
    return head.Has(0, kNarrowMagic, sizeof kNarrowMagic - 1) || head.Has(0, kWideMagic, sizeof kWideMagic - 1);
}

bool CAmr::Open(const FileHead& head)
{
    if (!Probe(head))
        return false;
    wide = head.Has(0, kWideMagic, sizeof kWideMagic - 1);
    SetFrames(wide ? kWideFrames : kNarrowFrames);
    streamEnd = head.size;
    frameStart = wide ? sizeof kWideMagic - 1 : sizeof kNarrowMagic - 1;
    return true;
}

bool CAmr::Analyse(AnalysisProgress*)
{
    Fill(Walk(), wide ? "AMR-WB" : "AMR-NB", 1, wide ? 16000 : 8000, 0, "AMR Audio");
    return true;
}
