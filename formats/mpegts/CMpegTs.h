#ifndef VIMETRA_FORMATS_MPEGTS_CMPEGTS_H
#define VIMETRA_FORMATS_MPEGTS_CMPEGTS_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "formats/CFormat.h"

class PesStreamSet;
class TsPacket;

// MPEG transport streams: 188-byte packets, or 192-byte ones whose first 4
// bytes are a time code (Blu-ray and AVCHD .m2ts). The streams come from
// the program association and program map tables; as for program streams
// only a window at the head and one at the tail are read (see
// PesStreamSet).
class CMpegTs : public CFormat
{
public:
    explicit CMpegTs(CMediaInfo* info) : CFormat(info) {}
    bool Analyse(AnalysisProgress* progress) override;
    bool Open(const FileHead& head) override;
    // Sync bytes 0x47 at one packet's distance, several in a row.
    static bool Probe(const FileHead& head);

    // Where the packets of bytes lie: the first sync byte's offset (below
    // one packet) and the distance between packets. False unless kSyncRun
    // packets follow each other (or, in a file of fewer, each of its at
    // least 3 whole packets).
    static bool FindLayout(const unsigned char* bytes, size_t size, uint64_t fileSize, size_t& offset,
                           size_t& stride);

    static constexpr size_t kSyncRun = 5;
    static constexpr size_t kHeadWindow = 2 << 20;
    static constexpr size_t kTailWindow = 1 << 20;
    static constexpr size_t kMaxPrograms = 64;

private:
    // Calls visit on each packet of bytes from offset on, resynchronising
    // behind damaged ones.
    void EachPacket(const unsigned char* bytes, size_t size, size_t offset,
                    const std::function<void(const TsPacket&, const unsigned char*)>& visit) const;
    // The program maps' PIDs from the association table, then their
    // streams, from the head window.
    void ReadTables(const unsigned char* bytes, size_t size, PesStreamSet& streams);
    // The PES packets and clock references of the known streams.
    void ReadStreams(const unsigned char* bytes, size_t size, size_t offset, PesStreamSet& streams) const;

    size_t packetOffset = 0;
    size_t packetStride = 0;
    std::vector<uint16_t> pcrPids;
};

#endif
