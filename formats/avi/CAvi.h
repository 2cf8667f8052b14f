#ifndef VIMETRA_FORMATS_AVI_CAVI_H
#define VIMETRA_FORMATS_AVI_CAVI_H

#include <cstdint>
#include <vector>

#include "formats/CFormat.h"
#include "formats/riff/ChunkWalker.h"
#include "model/AudioTrack.h"

struct AviMainHeader;
struct AviStreamHeader;
class BlockReader;

// AVI files (RIFF form "AVI "). Looks at the main header, the stream headers
// and the size of the "movi" list only, jumping from chunk to chunk, so the
// size of the file does not matter. A file cut short after its stream
// headers (a partial download) is still reported, from its headers.
class CAvi : public CFormat
{
public:
    explicit CAvi(CMediaInfo* info) : CFormat(info) {}

    // Fills the record. The gauge, cancel button and application are unused.
    bool Analyse(AnalysisProgress* progress) override;
    // Checks "RIFF" ? "AVI LIST" ? "hdrlavih" and leaves the file at offset 28.
    bool Open(const FileHead& head) override;
    // Whether the head can be of this format; Open decides.
    static bool Probe(const FileHead& head);

private:
    // Where the walk stands: the chunk last entered, whose data start and
    // declared size give where the next chunk starts.
    using Chunk = ChunkWalker::Chunk;

    // How a step of the analysis ended: done, the file ended first (a
    // partial file), or the structure is not what it must be.
    enum Step
    {
        Done,
        FileEnds,
        Broken
    };

    // An audio stream that declares no average rate (nAvgBytesPerSec 0, as
    // muxers write variable-bitrate MP3): its entry, waiting for a rate
    // read from the stream's first chunks.
    struct UnknownRate
    {
        uint32_t index;   // of the entry in the record
        uint32_t stream;  // number of the stream, which names its chunks
        uint16_t formatTag;
        AudioTrack track;
        bool known;  // read from the stream's frames
    };

    // An audio stream of fixed-size samples (dwSampleSize set, as for PCM
    // and ADPCM blocks): its length can be told from its bytes.
    struct ByteRateStream
    {
        uint32_t index;   // of the entry in the record
        uint32_t stream;  // number of the stream, which names its chunks
        uint32_t sampleSize;  // bytes of one time unit
        uint32_t scale;   // a time unit is scale / rate seconds
        uint32_t rate;
        uint32_t length;  // time units the stream header declares
    };

    // The stream's length in seconds, when the file can hold what the
    // stream header declares; else 0, the record marked damaged.
    uint32_t PlausibleSeconds(const AviStreamHeader& header);
    // The "avih" chunk: frame rate and picture size into the record.
    bool ReadMainHeader(BlockReader& reader, AviMainHeader& header, Chunk& chunk);
    // One "LIST" "strl" behind chunk: its "strh" and, for video and audio,
    // its "strf", into the record. chunk becomes the stream list.
    Step ReadStreamList(BlockReader& reader, uint32_t stream, Chunk& chunk);
    // The "strf" chunk at position (right behind "strh"): its first size
    // bytes into format, got of them in the file. False when they end
    // before the 32-bit field at lastField; a field cut inside marks the
    // headers as not whole.
    bool ReadStreamFormat(BlockReader& reader, uint64_t position, unsigned char* format, size_t size, size_t lastField,
                          size_t& got);
    // Steps from chunk to chunk up to the "movi" list; chunk becomes it.
    // False when the file holds none (cut or damaged before it).
    bool WalkToMovi(BlockReader& reader, Chunk& chunk);
    // The bitrates of the streams in unknownRates, from their first chunks
    // in the "movi" list that chunk is.
    void ReadUnknownRates(BlockReader& reader, const Chunk& movi);
    // The lengths of the streams in byteRates from their bytes, which the
    // "idx1" index behind the "movi" list that chunk is counts, where they
    // contradict the stream headers' lengths.
    void ReadByteRateLengths(const Chunk& movi);
    // The video bitrate: the whole "movi" list over the duration, less the
    // audio streams' bitrates; 0 when an audio bitrate is unknown.
    void SetBitrates(const AviMainHeader& header, uint32_t moviSize);

    std::vector<UnknownRate> unknownRates;
    std::vector<ByteRateStream> byteRates;
    uint64_t fileLength = 0;
    uint64_t riffSize = 0;  // the bytes the RIFF header declares, its own 8 included
    bool headersWhole = true;
    bool videoSeen = false;  // the first video stream describes the video  // no header field was cut by the end of the file
};

#endif
