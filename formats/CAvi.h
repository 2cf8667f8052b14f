#ifndef VIMETRA_FORMATS_CAVI_H
#define VIMETRA_FORMATS_CAVI_H

#include <cstdint>

#include "formats/CFormat.h"

struct AviMainHeader;
class RiffReader;

// AVI files (RIFF form "AVI "). Looks at the main header, the stream headers
// and the size of the "movi" list only, jumping from chunk to chunk, so the
// size of the file does not matter.
class CAvi : public CFormat
{
public:
    explicit CAvi(CMediaInfo* info) : CFormat(info) {}

    // Fills the record. The gauge, cancel button and application are unused.
    bool Analyse(wxGauge* gauge, wxButton* cancel, wxApp* app) override;
    // Checks "RIFF" ? "AVI LIST" ? "hdrlavih" and leaves the file at offset 28.
    bool Open(const wxString& fileName) override;

private:
    // Where the walk stands: the data start and declared size of the chunk
    // last entered. The next chunk starts at start + size.
    struct Chunk
    {
        uint64_t start;
        uint32_t size;
    };

    // The "avih" chunk: frame rate and picture size into the record.
    bool ReadMainHeader(RiffReader& reader, AviMainHeader& header, Chunk& chunk);
    // One "LIST" "strl" behind chunk: its "strh" and, for video and audio,
    // its "strf", into the record. chunk becomes the stream list.
    bool ReadStreamList(RiffReader& reader, Chunk& chunk);
    // Steps from chunk to chunk up to the "movi" list; chunk becomes it.
    bool WalkToMovi(RiffReader& reader, Chunk& chunk);
    // The video bitrate: the whole "movi" list over the duration, less the
    // audio streams' declared bitrates.
    void SetBitrates(const AviMainHeader& header, uint32_t moviSize);
};

#endif
