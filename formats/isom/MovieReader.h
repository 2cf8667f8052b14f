#ifndef VIMETRA_FORMATS_ISOM_MOVIEREADER_H
#define VIMETRA_FORMATS_ISOM_MOVIEREADER_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "formats/isom/IsoBoxReader.h"
#include "formats/isom/IsoTrack.h"

// Reads the movie box of an ISO base media file, and the movie fragment
// boxes of a fragmented movie, into one IsoTrack per track.
class MovieReader
{
public:
    explicit MovieReader(IsoBoxReader& boxes) : reader(boxes) {}

    void ReadMovie(const IsoBox& moov);
    void ReadFragment(const IsoBox& moof);

    std::vector<IsoTrack> tracks;
    uint32_t movieScale = 0;
    uint64_t movieDuration = 0;
    uint64_t fragmentDuration = 0;  // mehd, in the movie's time scale
    bool fragmented = false;

private:
    // Reads up to count bytes of a box's payload from offset; the rest zero.
    size_t Payload(const IsoBox& box, uint64_t offset, unsigned char* buffer, size_t count)
    {
        if (offset > box.DataSize())
        {
            std::memset(buffer, 0, count);
            return 0;
        }
        return reader.Read(box.dataStart + offset, box.end, buffer, count);
    }
    // Visits the children of parent. In a file cut short, a box that the
    // cut runs through is visited only when it holds boxes of its own: the
    // fields of a cut leaf would read as zeros where the file had values.
    template <class Visit>
    void Children(const IsoBox& parent, Visit visit)
    {
        IsoBox child;
        uint64_t position = parent.dataStart;
        while (reader.ReadHeader(position, parent.end, child))
        {
            if (!child.cut || IsContainer(child))
                visit(child);
            position = child.end;
        }
    }
    static bool IsContainer(const IsoBox& box)
    {
        static const char* const kContainers[] = {"moov", "trak", "mdia", "minf", "stbl", "mvex", "tref",
                                                  "moof", "traf"};
        for (const char* type : kContainers)
            if (box.Is(type))
                return true;
        return false;
    }

    void ReadTrack(const IsoBox& trak);
    void ReadMedia(const IsoBox& mdia, IsoTrack& track);
    void ReadSampleTable(const IsoBox& stbl, IsoTrack& track);
    void ReadSampleEntry(const IsoBox& entry, IsoTrack& track);
    void ReadOriginalFormat(const IsoBox& entry, uint64_t boxesAt, IsoTrack& track);
    void ReadAudioBoxes(const IsoBox& parent, IsoTrack& track, int depth);
    void ReadSampleSizes(const IsoBox& box, IsoTrack& track);
    void ReadTrackFragment(const IsoBox& traf);
    IsoTrack* FindTrack(uint32_t id);

    IsoBoxReader& reader;
    std::vector<uint32_t> chapterIds;
};

#endif
