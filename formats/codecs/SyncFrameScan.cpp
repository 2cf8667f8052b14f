/*
 * Finds where an elementary audio stream begins, walks its frames and derives duration and average
 * bitrate from them. The Format callbacks do the decoding; the code here chains the frame lengths
 * they report. Find settles a start by demanding consecutive frames of one stream, Walk counts
 * frames, samples and bytes from a given start, and Count turns those totals into figures, scaled
 * up when the walk covered only part of the stream. MayStart is a weaker test on head bytes
 * already in memory.
 */
#include "formats/codecs/SyncFrameScan.h"

#include <cstring>
#include <vector>

#include "formats/FileHead.h"
#include "formats/io/ByteSource.h"
#include "formats/io/Rounding.h"

namespace
{
// Every header of the formats read fits.
const size_t kMaxHeader = 16;

// The first position in [from, to) that holds one of firstBytes, to when
// none does.
size_t NextCandidate(const unsigned char* bytes, size_t from, size_t to, const char* firstBytes)
{
    // Each hit lowers next, so the following byte is searched for only ahead of it and the
    // smallest position wins: after a hit at 40, the next search covers [from, 40), and a hit
    // there at 25 replaces it. An empty range returns to.
    size_t next = to;
    for (const char* b = firstBytes; *b != '\0' && from < next; ++b)
    {
        const void* hit = std::memchr(bytes + from, static_cast<unsigned char>(*b), next - from);
        if (hit != nullptr)
            next = static_cast<size_t>(static_cast<const unsigned char*>(hit) - bytes);
    }
    return next;
}
}

// The end is clamped to the source's size, so offsets below it lie within the file. The format is
// kept by reference and must outlive the scan.
SyncFrameScan::SyncFrameScan(ByteSource& input, uint64_t streamEnd, const Format& frames)
    : source(input), end(streamEnd < input.Size() ? streamEnd : input.Size()), format(frames)
{
}

// Adds the block's length to frame.length, so that the caller's next step lands behind the block.
// A frame without one is no failure: the result is true and the length stays as it was.
bool SyncFrameScan::Extension(uint64_t offset, SyncFrame& frame, bool& extended)
{
    extended = false;
    if (format.extension == nullptr || offset >= end)
        return true;
    unsigned char bytes[kMaxHeader];
    const size_t want = format.extensionHeaderSize < kMaxHeader ? format.extensionHeaderSize : kMaxHeader;
    const size_t got = source.ReadAt(offset, bytes, end - offset < want ? static_cast<size_t>(end - offset) : want);
    const uint32_t extra = format.extension(bytes, got);
    extended = extra != 0;
    frame.length += extra;
    return true;
}

bool SyncFrameScan::FrameAt(uint64_t offset, const unsigned char* first, SyncFrame& frame, bool& extended)
{
    if (offset >= end)
        return false;
    unsigned char bytes[kMaxHeader];
    const size_t want = format.headerSize < kMaxHeader ? format.headerSize : kMaxHeader;
    const size_t got = source.ReadAt(offset, bytes, end - offset < want ? static_cast<size_t>(end - offset) : want);
    if (!format.parse(bytes, got, first, frame) || frame.length == 0)
        return false;
    return Extension(offset + frame.length, frame, extended);
}

bool SyncFrameScan::Find(uint64_t start, uint64_t& found)
{
    if (start >= end)
        return false;
    // One read holds every candidate's header: the head of the file or one
    // cache block.
    std::vector<unsigned char> window(kSearchLength + format.headerSize);
    const uint64_t left = end - start;
    window.resize(
        source.ReadAt(start, window.data(), left < window.size() ? static_cast<size_t>(left) : window.size()));
    // Candidates begin within the first kSearchLength bytes; the headerSize bytes read beyond them
    // give a candidate at the very last position its whole header.
    const size_t last = window.size() < kSearchLength ? window.size() : kSearchLength;
    for (size_t i = NextCandidate(window.data(), 0, last, format.firstBytes); i < last;
         i = NextCandidate(window.data(), i + 1, last, format.firstBytes))
    {
        SyncFrame frame;
        if (!format.parse(&window[i], window.size() - i, nullptr, frame) || frame.length == 0)
            continue;
        unsigned char first[kMaxHeader] = {};
        const size_t firstSize = window.size() - i < sizeof first ? window.size() - i : sizeof first;
        for (size_t k = 0; k < firstSize; ++k)
            first[k] = window[i + k];
        bool extended = false;
        Extension(start + i + frame.length, frame, extended);
        // A header at the start needs one more; one behind other bytes,
        // where tables of fixed-size records can repeat a pattern, four.
        const int wanted = i == 0 ? 1 : 4;
        // Followers are read from the source rather than the window, since a chain of frames may
        // run past it.
        uint64_t at = start + i + frame.length;
        int followers = 0;
        SyncFrame next;
        while (followers < wanted && FrameAt(at, first, next, extended))
        {
            at += next.length;
            ++followers;
        }
        // A frame at start that ends exactly at the stream's end can have no follower, so it is
        // accepted without one.
        if (followers == wanted || (i == 0 && at == end))
        {
            found = start + i;
            return true;
        }
    }
    return false;
}

SyncFrameScan::Count SyncFrameScan::Walk(uint64_t at)
{
    Count count;
    if (at >= end)
        return count;
    const uint64_t left = end - at;
    std::vector<unsigned char> buffer(left < kWalkLength ? static_cast<size_t>(left) : kWalkLength);
    buffer.resize(source.ReadAt(at, buffer.data(), buffer.size()));
    // Compared after the resize, so a short read does not count as having reached the end.
    const bool toEnd = buffer.size() == left;
    unsigned char first[kMaxHeader] = {};
    size_t position = 0;
    while (position < buffer.size())
    {
        const size_t rest = buffer.size() - position;
        SyncFrame frame;
        // The first frame is parsed on its own, later ones against its bytes. A length of 0 has to
        // stop the walk, as position would never advance.
        if (!format.parse(&buffer[position], rest, count.frames == 0 ? nullptr : first, frame) || frame.length == 0)
        {
            // Bytes that are no frame end the stream, unless they are a
            // header cut by the end of what was read.
            count.whole = toEnd || rest >= format.headerSize;
            break;
        }
        if (count.frames == 0)
        {
            for (size_t k = 0; k < sizeof first && k < rest; ++k)
                first[k] = buffer[position + k];
        }
        if (format.extension != nullptr && frame.length < rest)
        {
            // With the extension's header cut by the end of the buffer, the block's length cannot
            // be told: the frame stays uncounted and whole stays false, which leaves it to the
            // estimate.
            if (!toEnd && rest - frame.length < format.extensionHeaderSize)
                break;
            const uint32_t extra = format.extension(&buffer[position + frame.length], rest - frame.length);
            count.extended = count.extended || extra != 0;
            frame.length += extra;
        }
        // Only whole frames count: one that runs past the end of the file
        // is cut, one past the bytes read is left to the estimate.
        if (frame.length > rest)
        {
            count.whole = toEnd;
            break;
        }
        ++count.frames;
        count.samples += frame.samples;
        count.bytes += frame.length;
        position += frame.length;
    }
    if (toEnd && position >= buffer.size())
        count.whole = true;
    return count;
}

double SyncFrameScan::Count::Seconds(uint32_t sampleRate, uint64_t streamBytes) const
{
    if (sampleRate == 0 || bytes == 0)
        return 0.0;
    const double walked = double(samples) / sampleRate;
    // If 1,048,576 bytes walked hold 60 s and the stream has 4,194,304 bytes, the result is 60 * 4
    // = 240 s. A whole walk is not scaled, so foreign bytes behind the last frame add no time.
    return whole || streamBytes <= bytes ? walked : walked * double(streamBytes) / double(bytes);
}

uint32_t SyncFrameScan::Count::AverageKbps(uint32_t sampleRate, uint64_t streamBytes) const
{
    const double seconds = Seconds(sampleRate, streamBytes);
    // The bytes must cover the same stretch as the seconds: the whole stream's when those were
    // scaled, else only the walked frames'.
    const uint64_t counted = whole || streamBytes <= bytes ? bytes : streamBytes;
    return seconds > 0.0 ? Rounding::Kbps(double(counted) * 8.0 / seconds) : 0;
}

bool SyncFrameScan::MayStart(const FileHead& head, const Format& format)
{
    // The head stops short of the search range while the file goes on, so nothing can be ruled
    // out.
    if (head.tagEnd + kSearchLength + format.headerSize > head.length && head.length < head.size)
        return true;
    const size_t start = static_cast<size_t>(head.tagEnd);
    // When the tag ends beyond the head, start exceeds last, the search finds no candidate and the
    // answer is false.
    const size_t last = start + kSearchLength < head.length ? start + kSearchLength : head.length;
    for (size_t i = NextCandidate(head.bytes, start, last, format.firstBytes); i < last;
         i = NextCandidate(head.bytes, i + 1, last, format.firstBytes))
    {
        SyncFrame frame;
        if (format.parse(head.bytes + i, head.length - i, nullptr, frame) && frame.length != 0)
            return true;
    }
    return false;
}
