#ifndef VIMETRA_FORMATS_CODECS_SYNCFRAMESCAN_H
#define VIMETRA_FORMATS_CODECS_SYNCFRAMESCAN_H

#include <cstddef>
#include <cstdint>

class ByteSource;
struct FileHead;

// What one frame header of an elementary audio stream says.
struct SyncFrame
{
    uint32_t length = 0;      // bytes from this frame's header to the next one's
    uint32_t samples = 0;     // samples it decodes to; 0 for a frame that only adds to another
    uint32_t sampleRate = 0;  // Hz
};

// An elementary audio stream found and walked by its frame headers (ADTS,
// AC-3, DTS, AMR): the frames follow each other, each at the length that
// its predecessor's header gives. The format is told by its parser alone.
class SyncFrameScan
{
public:
    struct Format
    {
        size_t headerSize;  // bytes given to parse (fewer at the end of the file)
        // The bytes a header can start with: the search passes over others
        // without asking parse.
        const char* firstBytes;
        // Whether bytes hold a frame header; first is the stream's first
        // frame's bytes when the frame must belong to its stream, else null.
        bool (*parse)(const unsigned char* bytes, size_t size, const unsigned char* first, SyncFrame& frame);
        // The bytes of a block that follows a frame and belongs to it
        // (DTS-HD's substream behind the core), 0 for none; null when the
        // format has no such block.
        uint32_t (*extension)(const unsigned char* bytes, size_t size);
        size_t extensionHeaderSize;
    };

    // How far behind its start the first frame may begin: streams cut in
    // the middle of a frame begin within the longest frame. Within one
    // cache block, so that every format searches the same bytes.
    static const size_t kSearchLength = 12288;
    // How much of a stream is walked frame by frame; a longer stream's
    // length is taken in proportion to its bytes.
    static const size_t kWalkLength = 1 << 20;

    // For parse: header read from bytes, and of the stream that first (when
    // not null) opens; Header has Parse, kSize and SameStream.
    template <class Header>
    static bool ParseInStream(const unsigned char* bytes, size_t size, const unsigned char* first, Header& header)
    {
        if (!header.Parse(bytes, size))
            return false;
        if (first == nullptr)
            return true;
        Header opening;
        return opening.Parse(first, Header::kSize) && opening.SameStream(header);
    }

    // The stream of source lies before end.
    SyncFrameScan(ByteSource& source, uint64_t end, const Format& format);

    // The first frame within kSearchLength of start that the stream
    // confirms: one frame follows a frame at start, four follow one behind
    // other bytes, or frames at start run to the end of the stream.
    bool Find(uint64_t start, uint64_t& found);

    struct Count
    {
        uint64_t frames = 0;
        uint64_t samples = 0;
        uint64_t bytes = 0;     // the bytes those frames fill
        bool extended = false;  // a frame carried an extension block
        bool whole = false;     // the walk reached the end of the stream or bytes that are no frame

        // The stream's length: the samples of the frames walked, or, when
        // the walk stopped short of the end, their length in proportion
        // to the stream's bytes (the frames from the first on).
        double Seconds(uint32_t sampleRate, uint64_t streamBytes) const;
        // The bits over that length, kbit/s rounded; 0 without a length.
        uint32_t AverageKbps(uint32_t sampleRate, uint64_t streamBytes) const;
    };
    // Walks the frames from at, over at most kWalkLength bytes.
    Count Walk(uint64_t at);
    // Whether the head holds a frame header where Find would look (or does
    // not reach that far): a judgement without reading.
    static bool MayStart(const FileHead& head, const Format& format);

private:
    // The frame at offset (of the stream that first opens, when not null)
    // with its extension; false when no frame is there.
    bool FrameAt(uint64_t offset, const unsigned char* first, SyncFrame& frame, bool& extended);
    bool Extension(uint64_t offset, SyncFrame& frame, bool& extended);

    ByteSource& source;
    uint64_t end;
    const Format& format;
};

#endif
