#ifndef VIMETRA_FORMATS_MATROSKA_CLUSTERTAIL_H
#define VIMETRA_FORMATS_MATROSKA_CLUSTERTAIL_H

#include <cstddef>
#include <cstdint>

class EbmlFileIO;

// The end of a Matroska Segment that declares no Duration, as a recorder
// that streams its output (a browser's MediaRecorder) writes it: the last
// Cluster is found in the last bytes of the file, never by walking every
// Cluster, and its Timestamp plus the relative timestamp of its last block
// give the time of the last block.
class ClusterTail
{
public:
    // Bytes read at the end of the file: more than any Cluster a recorder
    // writes (a few seconds of media), and a bounded cost on any file.
    static const size_t kTailBytes = 1 << 20;

    // Finds the last Cluster between dataStart and end (the file's length
    // or the Segment's end) and the timestamp, in TimestampScale units, of
    // its latest block. False when the tail holds no Cluster with a
    // Timestamp and a block.
    static bool LastTimestamp(EbmlFileIO& io, uint64_t dataStart, uint64_t end, uint64_t& units);

    // The same over bytes already read: the Cluster that starts last in
    // them and holds a Timestamp and a block.
    static bool LastTimestamp(const unsigned char* bytes, size_t size, uint64_t& units);
};

#endif
