#include "formats/matroska/CMatroska.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>


#include <ebml/EbmlBinary.h>
#include <ebml/EbmlElement.h>
#include <ebml/EbmlFloat.h>
#include <ebml/EbmlHead.h>
#include <ebml/EbmlString.h>
#include <ebml/EbmlSubHead.h>
#include <ebml/EbmlUInteger.h>
#include <ebml/EbmlUnicodeString.h>
#include <matroska/KaxBlock.h>
#include <matroska/KaxCluster.h>
#include <matroska/KaxContexts.h>
#include <matroska/KaxInfo.h>
#include <matroska/KaxInfoData.h>
#include <matroska/KaxSeekHead.h>
#include <matroska/KaxSegment.h>
#include <matroska/KaxSemantic.h>
#include <matroska/KaxTag.h>
#include <matroska/KaxTags.h>
#include <matroska/KaxTrackAudio.h>
#include <matroska/KaxTrackEntryData.h>
#include <matroska/KaxTrackVideo.h>
#include <matroska/KaxTracks.h>

#include "formats/codecs/AudioCodecTable.h"
#include "formats/codecs/AudioFrameBitrate.h"
#include "formats/riff/BitmapInfoHeader.h"
#include "formats/io/ByteOrder.h"
#include "formats/io/Rounding.h"
#include "formats/matroska/EbmlFileIO.h"
#include "formats/matroska/MatroskaCodecTable.h"
#include "formats/codecs/VideoCodecTable.h"
#include "formats/riff/WaveFormatEx.h"
#include "model/AudioTrack.h"
#include "model/CMediaInfo.h"

using libebml::EbmlElement;
using libebml::EbmlId;
using libebml::EbmlSemanticContext;
namespace kax = libmatroska;

namespace
{
using Rounding::Kbps;
using Rounding::RoundSeconds;

const uint64_t kUnknownEnd = std::numeric_limits<uint64_t>::max();
// Bytes that one search for the next element may read: an element header
// takes at most 12, the rest is libebml's resynchronisation over damage.
const uint64_t kSearchBytes = 256;
// Element headers read in one file, whatever the file holds: bounds the
// time spent on a file made of millions of tiny elements (each may cost a
// block read of 4 KiB). Real files need a few hundred: some tens per track.
const unsigned kMaxElements = 8192;
// Longest text value read (CodecID, DocType, tag names and values); a
// longer one is passed over rather than allocated.
const uint64_t kMaxText = 256;
// Bytes kept from the start of a CodecPrivate: a BITMAPINFOHEADER, a
// WAVEFORMATEX or the start of a Vorbis identification header.
const size_t kPrivateBytes = 64;
const size_t kMaxTracks = 128;
// SeekHead entries followed (SeekHeads, Info, Tracks, Tags), all in all.
const unsigned kMaxSeeks = 64;
const size_t kMaxTagTargets = 16;
// Elements of the first Cluster looked at for the frame headers of
// constant-bitrate audio.
const unsigned kMaxBlocks = 64;

// Matroska's TrackType values.
const uint64_t kTrackVideo = 1;
const uint64_t kTrackAudio = 2;
const uint64_t kTrackSubtitle = 0x11;

struct Track
{
    uint64_t number = 0;
    uint64_t uid = 0;
    uint64_t type = 0;
    std::string codecId;
    unsigned char codecPrivate[kPrivateBytes] = {};
    size_t privateSize = 0;  // bytes of codecPrivate held
    uint64_t defaultDuration = 0;  // ns per frame
    uint64_t width = 0;
    uint64_t height = 0;
    double samplingFrequency = 8000.0;  // the format's default
    double outputSamplingFrequency = 0.0;
    uint64_t channels = 1;  // the format's default
    uint64_t bitDepth = 0;
};

// The statistics tags that mkvmerge writes for each track, and the DURATION
// tag that ffmpeg writes.
struct TrackStatistics
{
    std::vector<uint64_t> trackUids;
    bool hasBps = false;
    uint64_t bps = 0;
    bool hasDuration = false;
    double duration = 0.0;  // seconds
    bool hasFrames = false;
    uint64_t frames = 0;
    bool hasBytes = false;
    uint64_t bytes = 0;
};

enum class Step
{
    Child,   // an element inside the master
    End,     // the master's declared end
    Upper,   // an element of an enclosing level: a master of unknown size ends there
    Broken,  // the file ends, or its bytes form no element within the search budget
};

// What to do after a child has been handled.
enum class After
{
    Skip,  // go on after the child's declared end
    Here,  // go on where the handler left the file (after a child of unknown size)
    Stop,  // the master need not be read further
};

// Reading of the element tree through libebml, bounded in time.
class Walk
{
public:
    explicit Walk(EbmlFileIO& file) : io(file), elementsLeft(kMaxElements) {}

    // The next element at the cursor inside a master whose data ends at
    // end. For Child, the cursor is at the child's data, which runs from
    // start to stop (kUnknownEnd for an unknown size); for Upper, the cursor
    // is back at the start of the upper element.
    Step Next(const EbmlSemanticContext& context, uint64_t end, std::unique_ptr<EbmlElement>& element,
              uint64_t& start, uint64_t& stop)
    {
        element.reset();
        const uint64_t position = io.getFilePointer();
        if (end != kUnknownEnd && position >= end)
            return Step::End;
        if (elementsLeft == 0)
            return Step::Broken;
        --elementsLeft;
        int level = 0;
        io.SetBudget(kSearchBytes);
        EbmlElement* found = EbmlElement::FindNextElement(io, context, level,
                                                          end == kUnknownEnd ? kUnknownEnd : end - position, true);
        io.SetBudget(kUnknownEnd);
        if (found == nullptr)
            return Step::Broken;
        element.reset(found);
        if (level > 0)
        {
            io.setFilePointer(static_cast<::int64>(found->GetElementPosition()));
            element.reset();
            return Step::Upper;
        }
        // The size as the file declares it, decoded again from its bytes:
        // libmatroska creates a Segment as of unknown size and libebml keeps
        // it so whatever size the file gives.
        start = io.getFilePointer();
        const uint64_t sizeAt = found->GetElementPosition() + EbmlId(*found).GetLength();
        unsigned char bytes[8];
        ::uint32 length = static_cast<::uint32>(start - sizeAt);
        if (start <= sizeAt || length > sizeof bytes)
            return Step::Broken;
        io.setFilePointer(static_cast<::int64>(sizeAt));
        if (io.read(bytes, length) != length)
            return Step::Broken;
        ::uint64 unknown = 0;
        const ::uint64 size = libebml::ReadCodedSizeValue(bytes, length, unknown);
        if (length == 0)
            return Step::Broken;
        stop = size == unknown ? kUnknownEnd : start + size;
        return Step::Child;
    }

    // Calls handle(element, start, stop) → After for each child of the master
    // whose data ends at end. True when the master was read to its end: its
    // declared end, an element of an upper level, or a handler's Stop.
    template <class Handle>
    bool Children(const EbmlSemanticContext& context, uint64_t end, Handle handle)
    {
        for (;;)
        {
            std::unique_ptr<EbmlElement> child;
            uint64_t start = 0;
            uint64_t stop = 0;
            const Step step = Next(context, end, child, start, stop);
            if (step == Step::End || step == Step::Upper)
                return true;
            if (step == Step::Broken)
                return false;
            const After next = handle(*child, start, stop);
            if (next == After::Stop)
                return true;
            if (next == After::Skip)
            {
                // A child of unknown size that was not read cannot be
                // stepped over without reading what it holds.
                if (stop == kUnknownEnd)
                    return false;
                io.setFilePointer(static_cast<::int64>(stop));
            }
        }
    }

    EbmlFileIO& io;

private:
    unsigned elementsLeft;
};

template <class Kind>
bool Is(const EbmlElement& element)
{
    return EbmlId(element) == EBML_ID(Kind);
}

// libebml throws when a value's bytes are cut short, and then leaks what
// it allocated for a text: values that the file cuts are not read.
bool InFile(const EbmlElement& element, EbmlFileIO& io)
{
    const uint64_t position = io.getFilePointer();
    return position <= io.Length() && element.GetSize() <= io.Length() - position;
}

bool ReadUnsigned(EbmlElement& element, EbmlFileIO& io, uint64_t& value)
{
    if (!InFile(element, io))
        return false;
    libebml::EbmlUInteger* number = dynamic_cast<libebml::EbmlUInteger*>(&element);
    if (number == nullptr)
        return false;
    number->ReadData(io, libebml::SCOPE_ALL_DATA);
    value = number->GetValue();
    return true;
}

bool ReadFloat(EbmlElement& element, EbmlFileIO& io, double& value)
{
    if (!InFile(element, io))
        return false;
    libebml::EbmlFloat* number = dynamic_cast<libebml::EbmlFloat*>(&element);
    if (number == nullptr)
        return false;
    number->ReadData(io, libebml::SCOPE_ALL_DATA);
    value = number->GetValue();
    return std::isfinite(value);
}

// libebml allocates a text by its declared size: longer ones are not read.
bool ReadText(EbmlElement& element, EbmlFileIO& io, std::string& text)
{
    if (element.GetSize() > kMaxText || !InFile(element, io))
        return false;
    if (libebml::EbmlString* ascii = dynamic_cast<libebml::EbmlString*>(&element))
    {
        ascii->ReadData(io, libebml::SCOPE_ALL_DATA);
        text = ascii->GetValue();
        return true;
    }
    // UTF-8 texts (tag names and values) are read here: libebml's decoder
    // throws on a sequence cut at the end, and then leaks its buffer. Only
    // ASCII is compared with them.
    if (dynamic_cast<libebml::EbmlUnicodeString*>(&element) != nullptr)
    {
        char bytes[kMaxText];
        const size_t size = static_cast<size_t>(element.GetSize());
        if (io.read(bytes, size) != size)
            return false;
        text.assign(bytes, std::find(bytes, bytes + size, '\0'));
        return true;
    }
    return false;
}

// A CodecID as shown: printable ASCII only, at most 64 characters.
std::string ShownCodecId(const std::string& codecId)
{
    std::string shown = codecId.substr(0, 64);
    for (char& c : shown)
        if (c < 0x20 || c > 0x7E)
            c = '?';
    return shown;
}

// "HH:MM:SS.nnnnnnnnn", as the DURATION tags hold it; false for anything
// else.
bool ParseTagDuration(const std::string& text, double& seconds)
{
    unsigned long hours = 0;
    size_t i = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9' && i < 9)
        hours = hours * 10 + static_cast<unsigned long>(text[i++] - '0');
    if (i == 0 || i + 6 > text.size() || text[i] != ':' || text[i + 3] != ':')
        return false;
    const char* mm = text.c_str() + i + 1;
    const char* ss = text.c_str() + i + 4;
    for (const char* digit : {mm, mm + 1, ss, ss + 1})
        if (*digit < '0' || *digit > '9')
            return false;
    double fraction = 0.0;
    size_t j = i + 6;
    if (j < text.size())
    {
        if (text[j] != '.')
            return false;
        double scale = 0.1;
        for (++j; j < text.size(); ++j, scale /= 10)
        {
            if (text[j] < '0' || text[j] > '9')
                return false;
            fraction += (text[j] - '0') * scale;
        }
    }
    const unsigned minutes = static_cast<unsigned>((mm[0] - '0') * 10 + (mm[1] - '0'));
    const unsigned secs = static_cast<unsigned>((ss[0] - '0') * 10 + (ss[1] - '0'));
    seconds = hours * 3600.0 + minutes * 60.0 + secs + fraction;
    return true;
}

// The nominal bitrate of a Vorbis identification header, the first of the
// three Xiph-laced headers of the CodecPrivate; 0 when it does not say.
uint32_t VorbisNominalBitrate(const unsigned char* data, size_t size)
{
    // Byte 0: packets − 1; then the laced sizes of the first two packets.
    size_t i = 1;
    for (int packet = 0; packet < 2; ++packet)
    {
        while (i < size && data[i] == 255)
            ++i;
        ++i;
    }
    // 0x01 "vorbis", version (4), channels (1), rate (4), maximum (4),
    // nominal (4), all little-endian.
    if (size < 2 || data[0] != 2 || i + 24 > size || data[i] != 1 || std::memcmp(data + i + 1, "vorbis", 6) != 0)
        return 0;
    const int32_t nominal = static_cast<int32_t>(ByteOrder::Le32(data + i + 20));
    return nominal > 0 ? Kbps(nominal) : 0;
}

class SegmentReader
{
public:
    SegmentReader(Walk& walker, uint64_t dataStart, uint64_t dataEnd)
        : walk(walker), segmentStart(dataStart), segmentEnd(dataEnd)
    {
    }

    // Reads the Segment's children in order up to the first Cluster, then
    // what the SeekHeads point to and has not been read yet.
    void Read()
    {
        walk.io.setFilePointer(static_cast<::int64>(segmentStart));
        walk.Children(EBML_CLASS_CONTEXT(kax::KaxSegment), segmentEnd,
                      [this](EbmlElement& element, uint64_t, uint64_t stop) {
                          if (Is<kax::KaxCluster>(element))
                          {
                              clusterStart = walk.io.getFilePointer();
                              clusterEnd = stop;
                              return After::Stop;
                          }
                          return TopLevel(element, element.GetElementPosition(), stop);
                      });
        for (size_t i = 0; i < seeks.size() && i < kMaxSeeks; ++i)
        {
            const uint64_t position = seeks[i];
            if (done.count(position) != 0)
                continue;
            walk.io.setFilePointer(static_cast<::int64>(position));
            std::unique_ptr<EbmlElement> element;
            uint64_t start = 0;
            uint64_t stop = 0;
            if (walk.Next(EBML_CLASS_CONTEXT(kax::KaxSegment), segmentEnd, element, start, stop) == Step::Child &&
                element->GetElementPosition() == position)
                TopLevel(*element, position, stop);
        }
    }

    // Bytes up to the Segment's declared end, as the whole file had them:
    // the file's length when the Segment's size is unknown.
    uint64_t DeclaredLength() const
    {
        return segmentEnd != kUnknownEnd ? segmentEnd : walk.io.Length();
    }

    // kbit/s that the frame headers of a track's blocks in the first Cluster
    // state, read with parse, when they all state the same; 0 otherwise.
    // Only the start of the first Cluster is read: a few blocks.
    uint32_t FrameBitrate(uint64_t number, uint32_t (*parse)(const unsigned char*, size_t))
    {
        if (clusterStart == 0 || number == 0)
            return 0;
        uint32_t found = 0;
        bool mixed = false;
        unsigned blocks = 0;
        auto block = [&](uint64_t start, uint64_t stop) {
            // A block that the file cuts short says nothing.
            if (stop > walk.io.Length())
                return;
            unsigned char bytes[64];
            const uint64_t wanted = stop - start < sizeof bytes ? stop - start : sizeof bytes;
            walk.io.setFilePointer(static_cast<::int64>(start));
            const size_t size = walk.io.read(bytes, static_cast<size_t>(wanted));
            // Track number (a variable-size integer), timestamp (2), flags (1).
            ::uint32 length = static_cast<::uint32>(size);
            ::uint64 unknown = 0;
            if (size == 0 || libebml::ReadCodedSizeValue(bytes, length, unknown) != number || length == 0)
                return;
            size_t at = length + 3;
            if (at > size)
                return;
            // Lacing: the frame count less one, then Xiph or EBML sizes of
            // all frames but the last (fixed lacing has none).
            const int lacing = (bytes[at - 1] >> 1) & 3;
            if (lacing != 0 && at < size)
            {
                const unsigned sizes = lacing == 2 ? 0 : bytes[at];
                ++at;
                for (unsigned frame = 0; frame < sizes && at < size; ++frame)
                {
                    if (lacing == 1)
                    {
                        while (at < size && bytes[at] == 255)
                            ++at;
                        ++at;
                    }
                    else
                    {
                        ::uint32 laceLength = static_cast<::uint32>(size - at);
                        libebml::ReadCodedSizeValue(bytes + at, laceLength, unknown);
                        if (laceLength == 0)
                            return;
                        at += laceLength;
                    }
                }
            }
            if (at >= size)
                return;
            const uint32_t kbps = parse(bytes + at, size - at);
            mixed = mixed || kbps == 0 || (found != 0 && kbps != found);
            found = kbps;
        };
        walk.io.setFilePointer(static_cast<::int64>(clusterStart));
        walk.Children(EBML_CLASS_CONTEXT(kax::KaxCluster), clusterEnd,
                      [&](EbmlElement& element, uint64_t start, uint64_t stop) {
                          if (++blocks > kMaxBlocks || stop == kUnknownEnd)
                              return After::Stop;
                          if (Is<kax::KaxSimpleBlock>(element))
                              block(start, stop);
                          else if (Is<kax::KaxBlockGroup>(element))
                              walk.Children(EBML_CLASS_CONTEXT(kax::KaxBlockGroup), stop,
                                            [&](EbmlElement& inner, uint64_t innerStart, uint64_t innerStop) {
                                                if (Is<kax::KaxBlock>(inner) && innerStop != kUnknownEnd)
                                                    block(innerStart, innerStop);
                                                return After::Skip;
                                            });
                          return After::Skip;
                      });
        return mixed ? 0 : found;
    }

    bool tracksComplete = false;
    bool hasDuration = false;
    double duration = 0.0;  // seconds
    std::vector<Track> tracks;
    std::vector<TrackStatistics> statistics;

private:
    After TopLevel(EbmlElement& element, uint64_t position, uint64_t stop)
    {
        const bool seekHead = Is<kax::KaxSeekHead>(element);
        const bool info = Is<kax::KaxInfo>(element);
        const bool tracksElement = Is<kax::KaxTracks>(element);
        const bool tags = Is<kax::KaxTags>(element);
        if (!seekHead && !info && !tracksElement && !tags)
            return After::Skip;
        if (!done.insert(position).second || (tracksElement && tracksRead))
            return After::Skip;
        bool complete = false;
        if (seekHead)
            complete = ReadSeekHead(stop);
        else if (info)
            complete = ReadInfo(stop);
        else if (tracksElement)
            complete = tracksComplete = ReadTracks(stop);
        else
            complete = ReadTags(stop);
        tracksRead = tracksRead || tracksElement;
        // After a master of unknown size the cursor stands at the element
        // that ended it.
        if (stop == kUnknownEnd)
            return complete ? After::Here : After::Stop;
        return After::Skip;
    }

    bool ReadSeekHead(uint64_t end)
    {
        return walk.Children(EBML_CLASS_CONTEXT(kax::KaxSeekHead), end, [this](EbmlElement& seek, uint64_t, uint64_t seekEnd) {
            if (!Is<kax::KaxSeek>(seek))
                return After::Skip;
            uint64_t id = 0;
            uint64_t position = kUnknownEnd;
            walk.Children(EBML_CLASS_CONTEXT(kax::KaxSeek), seekEnd, [&](EbmlElement& field, uint64_t fieldStart, uint64_t) {
                if (Is<kax::KaxSeekID>(field) && field.GetSize() <= 4)
                {
                    unsigned char bytes[4];
                    const size_t size = static_cast<size_t>(field.GetSize());
                    walk.io.setFilePointer(static_cast<::int64>(fieldStart));
                    if (walk.io.read(bytes, size) == size)
                    {
                        id = 0;
                        for (size_t i = 0; i < size; ++i)
                            id = id << 8 | bytes[i];
                    }
                }
                else if (Is<kax::KaxSeekPosition>(field))
                    ReadUnsigned(field, walk.io, position);
                return After::Skip;
            });
            const bool wanted = id == EBML_ID(kax::KaxInfo).GetValue() || id == EBML_ID(kax::KaxTracks).GetValue() ||
                                id == EBML_ID(kax::KaxTags).GetValue() || id == EBML_ID(kax::KaxSeekHead).GetValue();
            // Positions count from the Segment's data; one past the file is
            // never read.
            if (wanted && position < walk.io.Length() && segmentStart + position < walk.io.Length() &&
                seeks.size() < kMaxSeeks)
                seeks.push_back(segmentStart + position);
            return After::Skip;
        });
    }

    bool ReadInfo(uint64_t end)
    {
        uint64_t scale = 1000000;  // ns per timestamp unit, the format's default
        double units = 0.0;
        bool hasUnits = false;
        const bool complete =
            walk.Children(EBML_CLASS_CONTEXT(kax::KaxInfo), end, [&](EbmlElement& field, uint64_t, uint64_t) {
                if (Is<kax::KaxTimecodeScale>(field))
                    ReadUnsigned(field, walk.io, scale);
                else if (Is<kax::KaxDuration>(field))
                    hasUnits = ReadFloat(field, walk.io, units);
                return After::Skip;
            });
        // Duration counts timestamp units of TimestampScale nanoseconds.
        const double seconds = units * static_cast<double>(scale) / 1e9;
        if (hasUnits && scale != 0 && std::isfinite(seconds) && seconds > 0.0)
        {
            hasDuration = true;
            duration = seconds;
        }
        return complete;
    }

    bool ReadTracks(uint64_t end)
    {
        // A cut Tracks element would hide the tracks after the cut.
        if (end != kUnknownEnd && end > walk.io.Length())
            return false;
        bool entriesComplete = true;
        const bool complete =
            walk.Children(EBML_CLASS_CONTEXT(kax::KaxTracks), end, [&](EbmlElement& entry, uint64_t, uint64_t entryEnd) {
                if (!Is<kax::KaxTrackEntry>(entry))
                    return After::Skip;
                // More tracks than any real file has: not all of them
                // could be told, so none are.
                if (tracks.size() >= kMaxTracks)
                {
                    entriesComplete = false;
                    return After::Stop;
                }
                Track track;
                entriesComplete = ReadTrackEntry(entryEnd, track) && entriesComplete;
                tracks.push_back(track);
                return After::Skip;
            });
        return complete && entriesComplete;
    }

    bool ReadTrackEntry(uint64_t end, Track& track)
    {
        return walk.Children(EBML_CLASS_CONTEXT(kax::KaxTrackEntry), end, [&](EbmlElement& field, uint64_t start, uint64_t stop) {
            if (Is<kax::KaxTrackNumber>(field))
                ReadUnsigned(field, walk.io, track.number);
            else if (Is<kax::KaxTrackUID>(field))
                ReadUnsigned(field, walk.io, track.uid);
            else if (Is<kax::KaxTrackType>(field))
                ReadUnsigned(field, walk.io, track.type);
            else if (Is<kax::KaxCodecID>(field))
                ReadText(field, walk.io, track.codecId);
            else if (Is<kax::KaxTrackDefaultDuration>(field))
                ReadUnsigned(field, walk.io, track.defaultDuration);
            else if (Is<kax::KaxCodecPrivate>(field))
            {
                // Only its start matters: never the whole of what it declares.
                const uint64_t size = stop - start;
                track.privateSize = walk.io.read(track.codecPrivate, size < kPrivateBytes ? size : kPrivateBytes);
            }
            else if (Is<kax::KaxTrackVideo>(field))
                return ReadVideo(stop, track) ? After::Skip : After::Stop;
            else if (Is<kax::KaxTrackAudio>(field))
                return ReadAudio(stop, track) ? After::Skip : After::Stop;
            return After::Skip;
        });
    }

    bool ReadVideo(uint64_t end, Track& track)
    {
        return walk.Children(EBML_CLASS_CONTEXT(kax::KaxTrackVideo), end, [&](EbmlElement& field, uint64_t, uint64_t) {
            if (Is<kax::KaxVideoPixelWidth>(field))
                ReadUnsigned(field, walk.io, track.width);
            else if (Is<kax::KaxVideoPixelHeight>(field))
                ReadUnsigned(field, walk.io, track.height);
            return After::Skip;
        });
    }

    bool ReadAudio(uint64_t end, Track& track)
    {
        return walk.Children(EBML_CLASS_CONTEXT(kax::KaxTrackAudio), end, [&](EbmlElement& field, uint64_t, uint64_t) {
            if (Is<kax::KaxAudioSamplingFreq>(field))
                ReadFloat(field, walk.io, track.samplingFrequency);
            else if (Is<kax::KaxAudioOutputSamplingFreq>(field))
                ReadFloat(field, walk.io, track.outputSamplingFrequency);
            else if (Is<kax::KaxAudioChannels>(field))
                ReadUnsigned(field, walk.io, track.channels);
            else if (Is<kax::KaxAudioBitDepth>(field))
                ReadUnsigned(field, walk.io, track.bitDepth);
            return After::Skip;
        });
    }

    bool ReadTags(uint64_t end)
    {
        return walk.Children(EBML_CLASS_CONTEXT(kax::KaxTags), end, [&](EbmlElement& tag, uint64_t, uint64_t tagEnd) {
            if (!Is<kax::KaxTag>(tag))
                return After::Skip;
            TrackStatistics stats;
            walk.Children(EBML_CLASS_CONTEXT(kax::KaxTag), tagEnd, [&](EbmlElement& field, uint64_t, uint64_t fieldEnd) {
                if (Is<kax::KaxTagTargets>(field))
                    ReadTargets(fieldEnd, stats);
                else if (Is<kax::KaxTagSimple>(field))
                    ReadSimpleTag(fieldEnd, stats);
                return After::Skip;
            });
            if (!stats.trackUids.empty())
                statistics.push_back(stats);
            return After::Skip;
        });
    }

    void ReadTargets(uint64_t end, TrackStatistics& stats)
    {
        walk.Children(EBML_CLASS_CONTEXT(kax::KaxTagTargets), end, [&](EbmlElement& field, uint64_t, uint64_t) {
            uint64_t uid = 0;
            if (Is<kax::KaxTagTrackUID>(field) && stats.trackUids.size() < kMaxTagTargets &&
                ReadUnsigned(field, walk.io, uid) && uid != 0)
                stats.trackUids.push_back(uid);
            return After::Skip;
        });
    }

    void ReadSimpleTag(uint64_t end, TrackStatistics& stats)
    {
        std::string name;
        std::string value;
        walk.Children(EBML_CLASS_CONTEXT(kax::KaxTagSimple), end, [&](EbmlElement& field, uint64_t, uint64_t) {
            if (Is<kax::KaxTagName>(field))
                ReadText(field, walk.io, name);
            else if (Is<kax::KaxTagString>(field))
                ReadText(field, walk.io, value);
            return After::Skip;
        });
        uint64_t number = 0;
        if (name == "DURATION")
            stats.hasDuration = ParseTagDuration(value, stats.duration) || stats.hasDuration;
        else if (name == "BPS" && ParseNumber(value, number))
        {
            stats.hasBps = true;
            stats.bps = number;
        }
        else if (name == "NUMBER_OF_FRAMES" && ParseNumber(value, number))
        {
            stats.hasFrames = true;
            stats.frames = number;
        }
        else if (name == "NUMBER_OF_BYTES" && ParseNumber(value, number))
        {
            stats.hasBytes = true;
            stats.bytes = number;
        }
    }

    // Decimal digits only, below 2^63.
    static bool ParseNumber(const std::string& text, uint64_t& number)
    {
        if (text.empty() || text.size() > 18)
            return false;
        number = 0;
        for (char c : text)
        {
            if (c < '0' || c > '9')
                return false;
            number = number * 10 + static_cast<uint64_t>(c - '0');
        }
        return true;
    }

    Walk& walk;
    const uint64_t segmentStart;
    const uint64_t segmentEnd;
    bool tracksRead = false;
    uint64_t clusterStart = 0;  // the first Cluster's data; 0: none met
    uint64_t clusterEnd = 0;
    std::set<uint64_t> done;      // positions of the top-level elements read
    std::vector<uint64_t> seeks;  // positions the SeekHeads give
};

const TrackStatistics* FindStatistics(const std::vector<TrackStatistics>& statistics, uint64_t uid)
{
    if (uid == 0)
        return nullptr;
    for (const TrackStatistics& stats : statistics)
        for (uint64_t target : stats.trackUids)
            if (target == uid)
                return &stats;
    return nullptr;
}

std::string VideoCodecText(const Track& track)
{
    if (track.codecId == "V_MS/VFW/FOURCC")
    {
        // A BITMAPINFOHEADER: its compression code is shown as in AVI.
        BitmapInfoHeader header;
        if (header.Parse(track.codecPrivate, track.privateSize))
            return FormatVideoCodec(FindVideoCodec(header.compression), header.compression);
    }
    const char* key = MatroskaVideoKey(track.codecId);
    char code[4] = {};
    if (key != nullptr)
        std::memcpy(code, key, std::strlen(key) < 4 ? std::strlen(key) : 4);
    return FormatVideoCodec(key != nullptr ? FindVideoCodec(code) : nullptr, ShownCodecId(track.codecId));
}

// The codec text, and the bitrate that the codec's own header gives (0
// when it gives none).
std::string AudioCodecText(const Track& track, uint32_t& headerBitrate)
{
    headerBitrate = 0;
    if (track.codecId == "A_MS/ACM")
    {
        WaveFormatEx format;
        if (format.Parse(track.codecPrivate, track.privateSize))
        {
            headerBitrate = Kbps(format.avgBytesPerSec * 8.0);
            return FormatAudioCodec(FindAudioCodec(format.CodecTag()), format.CodecTag());
        }
    }
    if (track.codecId == "A_VORBIS")
        headerBitrate = VorbisNominalBitrate(track.codecPrivate, track.privateSize);
    // PCM: rate × channels × bits per sample.
    if (track.codecId.compare(0, 6, "A_PCM/") == 0 && track.bitDepth <= 64 && track.channels <= 0xFFFF)
        headerBitrate = Kbps(track.samplingFrequency * static_cast<double>(track.channels * track.bitDepth));
    const MatroskaAudioCodec* codec = MatroskaAudio(track.codecId);
    if (codec == nullptr)
        return "Inconnu (" + ShownCodecId(track.codecId) + ")";
    if (codec->tag == 0)
        return codec->name;
    return FormatAudioCodec(codec->name != nullptr ? codec->name : FindAudioCodec(codec->tag), codec->tag);
}

bool IsSubtitle(const Track& track)
{
    return track.type == kTrackSubtitle || track.codecId.compare(0, 2, "S_") == 0;
}
}

bool CMatroska::Probe(const FileHead& head)
{
    return head.length >= 4 && ByteOrder::Be32(head.bytes) == 0x1A45DFA3;
}

bool CMatroska::Open(const FileHead&)
{
    unsigned char magic[4];
    if (file->Read(magic, sizeof magic) != sizeof magic || ByteOrder::Be32(magic) != 0x1A45DFA3)
        return false;
    const int64_t length = file->Length();
    if (length < 0)
        return false;
    // The EBML magic is claimed unless a whole EBML header names another
    // DocType: a damaged or cut header is still no file of another format.
    bool otherDocType = false;
    try
    {
        EbmlFileIO io(file->Source(), static_cast<uint64_t>(length));
        Walk walk(io);
        std::unique_ptr<EbmlElement> head;
        uint64_t start = 0;
        uint64_t stop = 0;
        if (walk.Next(libmatroska::KaxMatroska_Context, kUnknownEnd, head, start, stop) == Step::Child &&
            Is<libebml::EbmlHead>(*head) && head->GetElementPosition() == 0 && stop != kUnknownEnd)
        {
            std::string name;
            const bool whole =
                walk.Children(EBML_CLASS_CONTEXT(libebml::EbmlHead), stop, [&](EbmlElement& field, uint64_t, uint64_t) {
                    if (Is<libebml::EDocType>(field))
                        ReadText(field, io, name);
                    return After::Skip;
                });
            if (name == "matroska" || name == "webm")
            {
                docType = name;
                headerEnd = stop;
            }
            else
                otherDocType = whole && stop <= static_cast<uint64_t>(length);
        }
    }
    catch (...)
    {
        docType.clear();
    }
    return !otherDocType;
}

bool CMatroska::Analyse(AnalysisProgress*)
{
    const int64_t length = file->Length();
    if (length < 0 || docType.empty())
        return false;
    const uint64_t fileLength = static_cast<uint64_t>(length);
    EbmlFileIO io(file->Source(), fileLength);
    Walk walk(io);
    std::unique_ptr<SegmentReader> segment;
    try
    {
        // The Segment follows the EBML header, maybe after Void elements.
        io.setFilePointer(static_cast<::int64>(headerEnd));
        std::unique_ptr<EbmlElement> element;
        uint64_t start = 0;
        uint64_t stop = 0;
        for (int i = 0; i < 16 && !segment; ++i)
        {
            if (walk.Next(libmatroska::KaxMatroska_Context, kUnknownEnd, element, start, stop) != Step::Child)
                return false;
            if (Is<kax::KaxSegment>(*element))
                segment.reset(new SegmentReader(walk, start, stop));
            else if (stop == kUnknownEnd)
                return false;
            else
                io.setFilePointer(static_cast<::int64>(stop));
        }
        if (!segment)
            return false;
        segment->Read();
    }
    catch (...)
    {
        // libebml throws on reads that the file cuts short: what was read
        // before stays.
    }
    if (!segment || !segment->tracksComplete)
        return false;

    // Every track needs a duration: the Segment's, or its DURATION tag.
    // Subtitles alone (a .mks file) make neither a video nor an audio file.
    const std::vector<Track>& tracks = segment->tracks;
    bool anyMedia = false;
    for (const Track& track : tracks)
    {
        const bool media = track.type == kTrackVideo || track.type == kTrackAudio;
        const TrackStatistics* stats = FindStatistics(segment->statistics, track.uid);
        const bool tagged = stats != nullptr && stats->hasDuration && stats->duration > 0.0;
        if (media && !segment->hasDuration && !tagged)
            return false;
        anyMedia = anyMedia || media;
    }
    if (!anyMedia)
        return false;
    bool hasVideo = false;
    uint64_t videoBps = 0;
    bool videoBpsKnown = false;
    double videoSeconds = 0.0;
    uint64_t audioKbps = 0;
    bool audioRateUnknown = false;
    size_t audioTracks = 0;
    for (const Track& track : tracks)
        audioTracks += track.type == kTrackAudio ? 1 : 0;
    for (const Track& track : tracks)
    {
        const TrackStatistics* stats = FindStatistics(segment->statistics, track.uid);
        double seconds = segment->duration;
        if (stats != nullptr && stats->hasDuration && stats->duration > 0.0)
            seconds = stats->duration;
        // Bit/s from the statistics tags, when they give them.
        bool bpsKnown = false;
        double bps = 0.0;
        if (stats != nullptr && stats->hasBps)
        {
            bpsKnown = true;
            bps = static_cast<double>(stats->bps);
        }
        else if (stats != nullptr && stats->hasBytes && seconds > 0.0)
        {
            bpsKnown = true;
            bps = static_cast<double>(stats->bytes) * 8.0 / seconds;
        }

        if (track.type == kTrackVideo && !hasVideo)
        {
            hasVideo = true;
            // A video shorter than half a second still has a video section.
            const uint32_t whole = RoundSeconds(seconds);
            info->SetDuration(whole == 0 && seconds > 0.0 && seconds < 0.5 ? 1 : whole);
            info->SetWidth(static_cast<uint32_t>(track.width > 0xFFFFFFFFu ? 0 : track.width));
            info->SetHeight(static_cast<uint32_t>(track.height > 0xFFFFFFFFu ? 0 : track.height));
            // DefaultDuration is the nanoseconds of one frame.
            float frameRate = 0.0f;
            if (track.defaultDuration != 0)
                frameRate = static_cast<float>(1e9 / static_cast<double>(track.defaultDuration));
            else if (stats != nullptr && stats->hasFrames && seconds > 0.0)
                frameRate = static_cast<float>(static_cast<double>(stats->frames) / seconds);
            info->SetFrameRate(frameRate);
            info->SetVideoCodec(VideoCodecText(track).c_str());
            videoSeconds = seconds;
            videoBpsKnown = bpsKnown;
            videoBps = static_cast<uint64_t>(bps);
        }
        else if (track.type == kTrackAudio)
        {
            AudioTrack entry;
            std::memset(&entry, 0, sizeof entry);
            uint32_t headerKbps = 0;
            entry.SetCodec(AudioCodecText(track, headerKbps));
            entry.channels = static_cast<uint16_t>(track.channels > 0xFFFF ? 0 : track.channels);
            // With SBR the output rate is twice the core rate.
            const double rate =
                track.outputSamplingFrequency > 0.0 ? track.outputSamplingFrequency : track.samplingFrequency;
            entry.sampleRate = Rounding::Truncate32(rate + 0.5);
            entry.duration = RoundSeconds(seconds);
            if (bpsKnown)
                entry.bitrate = Kbps(bps);
            else if (headerKbps != 0)
                entry.bitrate = headerKbps;
            else if (track.codecId.compare(0, 7, "A_MPEG/") == 0 || track.codecId.compare(0, 5, "A_AC3") == 0)
                entry.bitrate = segment->FrameBitrate(
                    track.number, track.codecId[2] == 'M' ? AudioFrameBitrate::Mpeg : AudioFrameBitrate::Ac3);
            if (!bpsKnown && entry.bitrate == 0 && audioTracks == 1 && seconds > 0.0)
            {
                // The only stream of an audio file: the whole file's rate.
                bool video = false;
                for (const Track& other : tracks)
                    video = video || other.type == kTrackVideo;
                if (!video)
                    entry.bitrate = Kbps(static_cast<double>(segment->DeclaredLength()) * 8.0 / seconds);
            }
            audioKbps += entry.bitrate;
            audioRateUnknown = audioRateUnknown || entry.bitrate == 0;
            info->SetAudioTrack(info->AddAudioTrack(), entry);
        }
        else if (IsSubtitle(track))
            ++info->subtitleCount;
    }
    if (hasVideo)
    {
        if (videoBpsKnown)
            info->SetVideoBitrate(Kbps(static_cast<double>(videoBps)));
        else
        {
            // The whole file's rate less the audio, as for AVI. A file cut
            // short keeps the rate that its Segment declares. An audio
            // stream of unknown rate leaves the video's share unknown too
            // (0) rather than charged with that audio.
            const uint32_t total = Kbps(static_cast<double>(segment->DeclaredLength()) * 8.0 / videoSeconds);
            info->SetVideoBitrate(audioKbps > total || audioRateUnknown ? 0 : static_cast<uint32_t>(total - audioKbps));
        }
    }
    const std::string type = std::string(docType == "webm" ? "WebM" : "Matroska") + (hasVideo ? " Video" : " Audio");
    info->SetType(type.c_str());
    return true;
}
