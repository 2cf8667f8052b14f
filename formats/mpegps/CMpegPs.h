#ifndef VIMETRA_FORMATS_MPEGPS_CMPEGPS_H
#define VIMETRA_FORMATS_MPEGPS_CMPEGPS_H

#include <cstddef>
#include <cstdint>

#include "formats/CFormat.h"

class PesStreamSet;

// MPEG program streams (MPEG-1 system streams, MPEG-2 program streams, DVD
// VOB files): a pack header at the start. The packs of a window at the head
// and one at the tail are read, never the whole file: the streams, their
// headers and their first timestamps from the head, their last timestamps
// from the tail (see PesStreamSet).
class CMpegPs : public CFormat
{
public:
    explicit CMpegPs(CMediaInfo* info) : CFormat(info) {}
    bool Analyse(AnalysisProgress* progress) override;
    bool Open(const FileHead& head) override;
    // A pack header at offset 0.
    static bool Probe(const FileHead& head);

    static constexpr size_t kHeadWindow = 2 << 20;
    static constexpr size_t kTailWindow = 1 << 20;

private:
    // Walks the packs and packets of bytes, a window of the file, from its
    // first pack on.
    void Walk(const unsigned char* bytes, size_t size, PesStreamSet& streams) const;
    // One PES packet: available bytes from its start code.
    void Packet(const unsigned char* bytes, size_t available, PesStreamSet& streams) const;
};

#endif
