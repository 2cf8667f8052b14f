#ifndef VIMETRA_FORMATS_OGG_THEORAHEADER_H
#define VIMETRA_FORMATS_OGG_THEORAHEADER_H

#include <cstdint>

#include <ogg/ogg.h>

// The identification header of a Theora stream ("\x80theora"), read by
// libtheora's decoder. A granule position holds the frame number of the
// last keyframe in its high bits and the frames since that keyframe in the
// low granuleShift bits.
struct TheoraHeader
{
    uint32_t width;   // picture (visible) size, not the coded frame size
    uint32_t height;
    uint32_t fpsNumerator;
    uint32_t fpsDenominator;
    int granuleShift;
    // Streams of version 3.2.1 and later count frames from 1 in their
    // granule positions; older ones from 0.
    bool framesFromOne;

    // packet must be the stream's first packet (beginning of stream set).
    bool Parse(ogg_packet* packet);
    // Number of frames up to and including the one the position names.
    uint64_t Frames(int64_t granule) const;
};

#endif
