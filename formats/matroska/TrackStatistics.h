#ifndef VIMETRA_FORMATS_MATROSKA_TRACKSTATISTICS_H
#define VIMETRA_FORMATS_MATROSKA_TRACKSTATISTICS_H

#include <cstdint>
#include <string>
#include <vector>

// What one Tag of a Matroska file says about the tracks it targets: the
// statistics tags that mkvmerge writes for each track, and the DURATION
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

    // Takes a SimpleTag of the Tag: DURATION as "HH:MM:SS.nnnnnnnnn", BPS,
    // NUMBER_OF_FRAMES and NUMBER_OF_BYTES as decimal digits. Other names,
    // and values in another form, are passed over.
    void Take(const std::string& name, const std::string& value);
};

#endif
