#ifndef VIMETRA_FORMATS_APE_CMONKEYSAUDIO_H
#define VIMETRA_FORMATS_APE_CMONKEYSAUDIO_H

#include <cstdint>

#include "formats/CFormat.h"

// Monkey's Audio files ("MAC ", also behind ID3v2 tags). Reads the
// descriptor and header (see ApeHeader) and the tags at the end, so the
// size of the file does not matter.
class CMonkeysAudio : public CFormat
{
public:
    explicit CMonkeysAudio(CMediaInfo* info) : CFormat(info) {}

    bool Analyse(AnalysisProgress* progress) override;
    // Checks "MAC " or "MACF" at the start of the file or right behind its
    // ID3v2 tags.
    bool Open(const FileHead& head) override;
    // Whether the head can be of this format; Open decides.
    static bool Probe(const FileHead& head);

private:
    uint64_t start = 0;  // offset of "MAC "
};

#endif
