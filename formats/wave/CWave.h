#ifndef VIMETRA_FORMATS_WAVE_CWAVE_H
#define VIMETRA_FORMATS_WAVE_CWAVE_H

#include "formats/CFormat.h"
#include "formats/riff/ChunkWalker.h"

// WAVE files: RIFF form "WAVE", its big-endian form RIFX, and its 64-bit
// forms RF64 and BW64, whose "ds64" chunk holds the sizes that do not fit
// 32 bits. Reads the "fmt ", "fact" and "data" chunk headers only, jumping
// from chunk to chunk, so the size of the file does not matter; tags from
// "LIST" "INFO" and "id3 " chunks before the data or in the few chunks
// behind it.
class CWave : public CFormat
{
public:
    explicit CWave(CMediaInfo* info) : CFormat(info) {}

    // Fills the record. The gauge, cancel button and application are unused.
    bool Analyse(AnalysisProgress* progress) override;
    // Checks "RIFF", "RIFX", "RF64" or "BW64", then "WAVE" at offset 8.
    bool Open(const FileHead& head) override;
    // Whether the head can be of this format; Open decides.
    static bool Probe(const FileHead& head);

private:
    // The file's tags from a "LIST" "INFO" or "id3 " chunk; other chunks
    // are passed over.
    void ReadTagChunk(const ChunkWalker& walker, const ChunkWalker::Chunk& chunk);

    bool wide = false;  // RF64 or BW64
    bool bigEndian = false;  // RIFX
};

#endif
