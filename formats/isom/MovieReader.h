#ifndef VIMETRA_FORMATS_ISOM_MOVIEREADER_H
#define VIMETRA_FORMATS_ISOM_MOVIEREADER_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "formats/tags/TagBudget.h"
#include "formats/isom/IsoBoxReader.h"
#include "formats/isom/IsoTrack.h"
#include "model/TagList.h"

// Reads the top-level boxes of an ISO base media file: the file type, the
// movie box and, for a fragmented movie, the movie fragment boxes, into one
// IsoTrack per track. Each level of boxes has a table of the box types read
// there; IsoBoxReader checks every header against its parent before a row
// is looked up, and a type without a row is stepped over.
class MovieReader
{
public:
    explicit MovieReader(IsoBoxReader& boxes) : reader(boxes) {}

    // Walks the file's top-level boxes. False when it holds no movie box.
    bool ReadFile();

    // A track's duration in seconds. In a fragmented movie: the movie
    // extends header's, else the samples of the moov and the fragments'.
    // Otherwise the track header's (edits applied, as players show it),
    // unless it agrees with neither the media header nor the movie header
    // while those two agree; else the media header's. A duration longer
    // than the file's bytes can hold at the lowest plausible rate is not
    // believed; 0 when no value survives.
    double Seconds(const IsoTrack& track) const;

    std::vector<IsoTrack> tracks;
    bool quickTime = true;  // no ftyp, or a "qt  " brand: a QuickTime file
    uint32_t movieScale = 0;
    uint64_t movieDuration = 0;
    uint64_t fragmentDuration = 0;  // mehd, in the movie's time scale
    bool fragmented = false;
    bool fragmentsMet = false;  // a moof after the moov of a fragmented movie
    // No movie box, but a segment type box or a movie fragment: a media
    // segment, whose moov is in another file.
    bool segment = false;
    // A sample table or track run that the file's bytes cannot back: more
    // samples than the file has bytes.
    bool unbacked = false;
    // The movie's tags: the item list of moov/udta/meta and the QuickTime
    // texts of moov/udta, in the file's order.
    TagList tags;

private:
    // What the boxes being walked belong to.
    struct Scope
    {
        IsoTrack* track = nullptr;
        // In a track fragment: the defaults of tfhd, else of trex.
        uint32_t defaultDuration = 0;
        uint32_t defaultSize = 0;
    };
    // Reads one box; false ends the walk over its siblings.
    typedef bool (MovieReader::*Handler)(const IsoBox& box, Scope& scope);
    // One row of a table of box types; a row with a null type ends a table.
    struct BoxRow
    {
        const char* type;
        Handler read;  // null: walk the children with the rows below
        const BoxRow* children;
        // Read even when the file cuts the box short: a box of boxes, whose
        // whole children still count. The fields of a cut leaf would read
        // as zeros where the file had values.
        bool readCut;
    };

    static const BoxRow kFileBoxes[];
    static const BoxRow kMovieBoxes[];
    static const BoxRow kMovieExtendsBoxes[];
    static const BoxRow kTrackBoxes[];
    static const BoxRow kMediaBoxes[];
    static const BoxRow kSampleTableBoxes[];
    static const BoxRow kVisualEntryBoxes[];
    static const BoxRow kAudioEntryBoxes[];
    static const BoxRow kFragmentBoxes[];
    static const BoxRow kTrackFragmentBoxes[];

    // Dispatches each child of parent through the table.
    void Walk(const IsoBox& parent, const BoxRow* table, Scope& scope);
    // Reads up to count bytes of a box's payload from offset; the rest zero.
    size_t Payload(const IsoBox& box, uint64_t offset, unsigned char* buffer, size_t count);
    IsoTrack* FindTrack(uint32_t id);
    // Hands each of count entries of entrySize bytes, from offset in the
    // box's payload, to take, a block at a time. False when the per-file
    // budget of entries is spent first, or the box ends first.
    template <class Take>
    bool ForEachEntry(const IsoBox& box, uint64_t offset, uint64_t count, size_t entrySize, Take take);
    // Whether count samples can lie in the file: a byte each at least.
    bool Backed(uint64_t count) const;

    bool ReadFileType(const IsoBox& box, Scope& scope);
    bool ReadMovie(const IsoBox& box, Scope& scope);
    bool ReadFragment(const IsoBox& box, Scope& scope);
    bool ReadSegmentType(const IsoBox& box, Scope& scope);
    bool ReadMovieHeader(const IsoBox& box, Scope& scope);
    bool ReadTrack(const IsoBox& box, Scope& scope);
    bool ReadMovieExtends(const IsoBox& box, Scope& scope);
    bool ReadMovieExtendsHeader(const IsoBox& box, Scope& scope);
    bool ReadTrackExtends(const IsoBox& box, Scope& scope);
    bool ReadTrackHeader(const IsoBox& box, Scope& scope);
    bool ReadTrackReference(const IsoBox& box, Scope& scope);
    bool ReadMediaHeader(const IsoBox& box, Scope& scope);
    bool ReadHandler(const IsoBox& box, Scope& scope);
    bool ReadMediaInformation(const IsoBox& box, Scope& scope);
    bool ReadSampleDescription(const IsoBox& box, Scope& scope);
    bool ReadSampleSizes(const IsoBox& box, Scope& scope);
    bool ReadChunkOffsets(const IsoBox& box, Scope& scope);
    bool ReadEsds(const IsoBox& box, Scope& scope);
    bool ReadBitrate(const IsoBox& box, Scope& scope);
    bool ReadAlacConfig(const IsoBox& box, Scope& scope);
    bool ReadAc3Config(const IsoBox& box, Scope& scope);
    bool ReadFlacConfig(const IsoBox& box, Scope& scope);
    bool ReadDtsConfig(const IsoBox& box, Scope& scope);
    bool ReadMlpConfig(const IsoBox& box, Scope& scope);
    bool ReadTrackFragment(const IsoBox& box, Scope& scope);
    bool ReadTrackFragmentHeader(const IsoBox& box, Scope& scope);
    bool ReadTrackRun(const IsoBox& box, Scope& scope);
    bool ReadUserData(const IsoBox& box, Scope& scope);
    bool ReadTrackUserData(const IsoBox& box, Scope& scope);

    // The items of an ilst box, and the payload of one box (at most
    // kMaxItemBytes) for the tag parsers; false when it is longer.
    void ReadItemList(const IsoBox& ilst);
    bool WholePayload(const IsoBox& box, std::vector<unsigned char>& bytes);
    void AddTag(const std::string& key, const std::string& value);

    void ReadSampleEntry(const IsoBox& entry, IsoTrack& track);
    void ReadOriginalFormat(const IsoBox& entry, uint64_t boxesAt, IsoTrack& track);
    // The children of a sample entry, which start boxesAt bytes into it.
    void WalkEntryBoxes(const IsoBox& entry, uint64_t boxesAt, const BoxRow* table, IsoTrack& track);

    IsoBoxReader& reader;
    std::vector<uint32_t> chapterIds;
    bool haveMovie = false;
    // Entries of sample size tables and track runs still to be read in
    // this file: the time spent never depends on a count the file declares.
    uint64_t entryBudget = kEntryBudget;
    bool budgetSpent = false;
    static const uint64_t kEntryBudget = 1u << 24;
    TagBudget tagBudget;
    // A tag item longer than this is passed over (covers never get here).
    static const size_t kMaxItemBytes = 1 << 16;
};

#endif
