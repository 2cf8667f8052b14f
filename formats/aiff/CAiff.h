#ifndef VIMETRA_FORMATS_AIFF_CAIFF_H
#define VIMETRA_FORMATS_AIFF_CAIFF_H

#include "formats/CFormat.h"
#include "formats/riff/ChunkWalker.h"

// AIFF and AIFF-C files (IFF form "AIFF" or "AIFC", big-endian). Reads the
// "COMM" chunk and the size of the "SSND" chunk, jumping from chunk to
// chunk, so the size of the file does not matter; tags from the text and
// "ID3 " chunks before the sound data or in the few chunks behind it.
class CAiff : public CFormat
{
public:
    explicit CAiff(CMediaInfo* info) : CFormat(info) {}

    // Fills the record. The gauge, cancel button and application are unused.
    bool Analyse(AnalysisProgress* progress) override;
    // Checks "FORM", then "AIFF" or "AIFC" at offset 8.
    bool Open(const FileHead& head) override;
    // Whether the head can be of this format; Open decides.
    static bool Probe(const FileHead& head);

private:
    // The file's tags from an "ID3 " chunk or a text chunk ("NAME",
    // "AUTH", "(c) ", "ANNO"); other chunks are passed over.
    void ReadTagChunk(const ChunkWalker& walker, const ChunkWalker::Chunk& chunk);

    bool compressed = false;  // AIFF-C
};

#endif
