#ifndef VIMETRA_FORMATS_CODECS_PESSTREAMSET_H
#define VIMETRA_FORMATS_CODECS_PESSTREAMSET_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "formats/codecs/StreamCoding.h"

class CMediaInfo;

// The elementary streams of an MPEG program or transport stream, as the
// packets of a window at the head of the file and one at its tail show
// them: the first bytes of each stream's payload (where its sequence header,
// parameter sets or frame headers are) and the timestamps at both ends.
// The container's analyser feeds it packet by packet; Fill turns it into
// the record. Timestamps are 33-bit 90 kHz values that wrap: each is taken
// as an offset from the first one seen, a little before it or up to
// 26 hours after.
class PesStreamSet
{
public:
    // key: a transport stream's PID, or a program stream's stream ID (with
    // the substream ID of private stream 1 in bits 8-15). Returns the
    // stream's index, adding it when new; -1 when the set is full.
    int Add(uint32_t key, StreamCoding coding);
    int Find(uint32_t key) const;
    // What follows comes from the window at the tail of the file.
    void BeginTail();
    // The start of a PES packet of the stream at index, with its first
    // payload bytes.
    void PacketStart(int index, bool hasPts, uint64_t pts, const unsigned char* payload, size_t size);
    // More payload bytes of the packet last started.
    void Payload(int index, const unsigned char* payload, size_t size);
    // DVD linear PCM states its format in every packet.
    void SetPcm(int index, uint16_t channels, uint32_t rate, uint32_t bitsPerSample);
    // A system or program clock reference (its 33-bit 90 kHz base): the
    // file's duration when no stream has timestamps.
    void ClockReference(uint64_t base);
    // Fills the record: the first video stream, every audio stream whose
    // frames were read, the subtitle streams counted; durations from the
    // timestamps, bitrates as the file's size over its duration, the audio
    // streams' from their frames and the rest to the video. False when
    // there is no stream to report.
    bool Fill(CMediaInfo& info, uint64_t fileSize, const char* videoType, const char* audioType) const;

    static constexpr size_t kMaxStreams = 64;
    // Payload kept from the head window: a video stream's parameter sets
    // may come with its first key frame only.
    static constexpr size_t kVideoBytes = 1 << 20;
    static constexpr size_t kAudioBytes = 64 << 10;
    static constexpr size_t kHeadTimes = 512;

private:
    // Offsets of 33-bit timestamps from the first one.
    struct Timeline
    {
        bool started = false;
        uint64_t origin = 0;
        int64_t Offset(uint64_t stamp);
    };
    // A stream's timestamps in one window (head or tail): its first ones
    // and its last ones, from which the window's ends are taken. A
    // timestamp counts for an end only when another of the same few lies
    // near it, so that one damaged packet cannot stretch a duration to
    // hours; a window where none lie near each other keeps them all.
    struct Window
    {
        static constexpr size_t kKept = 16;
        std::vector<int64_t> early;  // the first kKept
        std::vector<int64_t> late;   // the last kKept, a ring
        size_t lateNext = 0;
        void Add(int64_t offset);
        // The least and the greatest timestamp that count; false when the
        // window holds none.
        bool Ends(int64_t& first, int64_t& last) const;
    };
    struct Stream
    {
        uint32_t key = 0;
        StreamCoding coding = StreamCoding::Subtitle;
        std::vector<unsigned char> head;
        std::vector<int64_t> headTimes;
        bool timed = false;
        int64_t first = 0;          // the least timestamp (offset) that counts
        int64_t last = 0;           // the greatest
        Window window;              // the timestamps of the window being read
        uint64_t trailingBytes = 0; // payload from the last timed packet on
        int64_t lastTimed = 0;      // the timestamp of that packet
        // MPEG video: pictures that start from that packet on (a program
        // stream's packet may hold several, its timestamp the first's).
        uint64_t pictures = 0;
        uint32_t recent = 0xFFFFFFFF; // the last four payload bytes
        bool inPacket = false;      // a packet of it started in this window
        uint16_t pcmChannels = 0;
        uint32_t pcmRate = 0;
        uint32_t pcmBits = 0;
    };
    struct Span
    {
        bool known = false;
        int64_t start = 0;
        int64_t end = 0;
    };
    size_t Capacity(const Stream& stream) const;
    // The stream's first and last timestamps over the windows read so far
    // (the one being read included); false when it has none.
    static bool Ends(const Stream& stream, int64_t& first, int64_t& last);
    void Keep(Stream& stream, const unsigned char* payload, size_t size);

    std::vector<Stream> streams;
    bool inTail = false;
    Timeline times;
    Timeline clock;
    bool clocked = false;
    int64_t firstClock = 0;
    int64_t lastClock = 0;
};

#endif
