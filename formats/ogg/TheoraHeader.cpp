/*
 * Decodes a stream's first packet into picture size, frame rate and granule layout, which Frames
 * then uses to turn a granule position into a frame count. Frames needs a Parse that returned
 * true, since a failed one leaves every field untouched.
 */
#include "formats/ogg/TheoraHeader.h"

#include <theora/theoradec.h>

bool TheoraHeader::Parse(ogg_packet* packet)
{
    th_info info;
    th_comment comment;
    th_setup_info* setup = nullptr;
    th_info_init(&info);
    th_comment_init(&comment);
    const int result = th_decode_headerin(&info, &comment, &setup, packet);
    // The identification header alone never yields setup data; free it all
    // the same should a later libtheora do so.
    th_setup_free(setup);
    th_comment_clear(&comment);
    // A positive result means a header packet was decoded; 0 would mean video data, negative
    // values an error.
    const bool valid = result > 0 && info.fps_numerator != 0 && info.fps_denominator != 0 &&
                       info.keyframe_granule_shift >= 0 && info.keyframe_granule_shift < 32;
    if (valid)
    {
        width = info.pic_width;
        height = info.pic_height;
        fpsNumerator = info.fps_numerator;
        fpsDenominator = info.fps_denominator;
        granuleShift = info.keyframe_granule_shift;
        framesFromOne = (info.version_major << 16 | info.version_minor << 8 | info.version_subminor) >= 0x030201;
    }
    th_info_clear(&info);
    return valid;
}

uint64_t TheoraHeader::Frames(int64_t granule) const
{
    const uint64_t position = static_cast<uint64_t>(granule);
    // With granuleShift 6, position 643 splits into keyframe 10 and 3 frames since it: 13 frames
    // when counting from 1, 14 when counting from 0.
    const uint64_t keyframe = position >> granuleShift;
    const uint64_t sinceKeyframe = position & ((UINT64_C(1) << granuleShift) - 1);
    return keyframe + sinceKeyframe + (framesFromOne ? 0 : 1);
}
