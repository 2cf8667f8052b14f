#ifndef VIMETRA_FORMATS_MUSEPACK_CMUSEPACK_H
#define VIMETRA_FORMATS_MUSEPACK_CMUSEPACK_H

#include <cstdint>

#include "formats/CFormat.h"

struct AudioStreamRecord;

// Musepack files, stream versions 7 ("MP+", see MusepackSv7Header) and 8
// ("MPCK" then packets, see MusepackSv8Header), also behind ID3v2 tags.
// Reads the stream header and the tags at the end, so the size of the file
// does not matter.
class CMusepack : public CFormat
{
public:
    explicit CMusepack(CMediaInfo* info) : CFormat(info) {}

    bool Analyse(AnalysisProgress* progress) override;
    // Checks "MP+" or "MPCK" at the start of the file or right behind its
    // ID3v2 tags.
    bool Open(const FileHead& head) override;
    // Whether the head can be of this format; Open decides.
    static bool Probe(const FileHead& head);

private:
    bool ReadSv7(AudioStreamRecord& record);
    bool ReadSv8(AudioStreamRecord& record);

    uint64_t start = 0;  // offset of the signature
};

#endif
