/*
 * Extracts format, cropped size and tick values from an HEVC sequence parameter set. Parse works
 * in two stages: up to the conformance window a failed read or bad value returns false, while
 * afterwards the size is already stored and a bad count before the VUI only ends the search,
 * returning true with the tick values at 0. The helpers for profile, scaling lists and reference
 * picture sets move the reader past parts of variable length, since the timing lies behind them.
 * FrameRate depends on the ticks the last Parse stored.
 */
#include "formats/codecs/HevcSps.h"

#include "formats/codecs/BitReader.h"
#include "formats/codecs/NalPayload.h"
#include "formats/codecs/VuiFields.h"

namespace
{
// Beyond every level (8192x4320 at level 6 and above is 35,651,584 samples).
const uint32_t kMaxSide = 16888;
const uint32_t kMaxRefPicSets = 64;
const uint32_t kMaxDeltaPocs = 32;

// Stores the general profile and level, then steps over the sub-layer entries. subLayers is at
// most 6 by Parse's check, which keeps the arrays of 8 in range. The presence flags of all
// sub-layers come before the first entry, hence the two loops.
void SkipProfileTierLevel(BitReader& bits, uint32_t subLayers, uint32_t& profile, uint32_t& level)
{
    bits.Skip(3);  // general_profile_space, general_tier_flag
    profile = bits.Bits(5);
    bits.Skip(32 + 4 + 43 + 1);  // compatibility flags, constraint flags
    level = bits.Bits(8);
    bool profilePresent[8] = {};
    bool levelPresent[8] = {};
    for (uint32_t i = 0; i < subLayers; ++i)
    {
        profilePresent[i] = bits.Flag();
        levelPresent[i] = bits.Flag();
    }
    // Pads the flags to eight pairs: with 2 sub-layers, 4 bits of flags are followed by 12
    // reserved bits.
    if (subLayers > 0)
        bits.Skip(2 * (8 - subLayers));  // reserved_zero_2bits
    for (uint32_t i = 0; i < subLayers; ++i)
    {
        if (profilePresent[i])
            bits.Skip(88);
        if (levelPresent[i])
            bits.Skip(8);
    }
}

void SkipScalingListData(BitReader& bits)
{
    for (int sizeId = 0; sizeId < 4 && bits.Ok(); ++sizeId)
    {
        // Size 3 has lists only for matrixId 0 and 3, so the step is 3; the smaller sizes have six
        // each.
        for (int matrixId = 0; matrixId < 6; matrixId += sizeId == 3 ? 3 : 1)
        {
            if (!bits.Flag())  // scaling_list_pred_mode_flag
            {
                bits.Golomb();
                continue;
            }
            const int coefficients = sizeId == 0 ? 16 : 64;
            if (sizeId > 1)
                bits.SignedGolomb();  // scaling_list_dc_coef_minus8
            for (int i = 0; i < coefficients && bits.Ok(); ++i)
                bits.SignedGolomb();
        }
    }
}

// st_ref_pic_set(index) of the SPS; deltaPocs holds NumDeltaPocs of every
// set before it. False on a count past its bound.
bool SkipShortTermRefPicSet(BitReader& bits, uint32_t index, uint32_t deltaPocs[])
{
    if (index != 0 && bits.Flag())  // inter_ref_pic_set_prediction_flag
    {
        bits.Skip(1);  // delta_rps_sign
        bits.Golomb();     // abs_delta_rps_minus1
        // In the SPS the reference is always the set just before.
        uint32_t count = 0;
        // Runs once more than the previous set has entries: 3 entries there mean 4 rounds here.
        // Sets must therefore be read in index order, each leaving its count for the next.
        for (uint32_t j = 0; j <= deltaPocs[index - 1] && bits.Ok(); ++j)
        {
            const bool used = bits.Flag();
            // The second flag is in the stream only when the first is 0, which the short-circuit
            // keeps: a used entry takes one bit, another two.
            const bool useDelta = used || bits.Flag();
            if (useDelta)
                ++count;
        }
        deltaPocs[index] = count;
        return bits.Ok();
    }
    const uint32_t negative = bits.Golomb();
    const uint32_t positive = bits.Golomb();
    // Checking each count first keeps the sum from wrapping past 32 bits.
    if (negative > kMaxDeltaPocs || positive > kMaxDeltaPocs || negative + positive > kMaxDeltaPocs)
        return false;
    for (uint32_t i = 0; i < negative + positive && bits.Ok(); ++i)
    {
        bits.Golomb();     // delta_poc_sX_minus1
        bits.Skip(1);  // used_by_curr_pic_sX_flag
    }
    deltaPocs[index] = negative + positive;
    return bits.Ok();
}
}

bool HevcSps::Parse(const unsigned char* nal, size_t size)
{
    // The type is in bits 1 to 6 of the first byte: 0x42 gives 33.
    if (size < 4 || ((nal[0] >> 1) & 0x3F) != 33)
        return false;
    const NalPayload rbsp(nal + 2, size - 2);
    BitReader bits(rbsp.Data(), rbsp.Size());
    bits.Skip(4);  // sps_video_parameter_set_id
    const uint32_t subLayers = bits.Bits(3);  // sps_max_sub_layers_minus1
    if (subLayers > 6)
        return false;
    bits.Skip(1);  // sps_temporal_id_nesting_flag
    SkipProfileTierLevel(bits, subLayers, profile, level);
    bits.Golomb();  // sps_seq_parameter_set_id
    chromaFormat = bits.Golomb();
    if (chromaFormat > 3)
        return false;
    if (chromaFormat == 3 && bits.Flag())  // separate_colour_plane_flag
        chromaFormat = 0;
    const uint32_t codedWidth = bits.Golomb();
    const uint32_t codedHeight = bits.Golomb();
    uint64_t cropX = 0;
    uint64_t cropY = 0;
    if (bits.Flag())  // conformance_window_flag, in chroma samples
    {
        const uint64_t unitX = chromaFormat == 1 || chromaFormat == 2 ? 2 : 1;
        const uint64_t unitY = chromaFormat == 1 ? 2 : 1;
        // The two reads may run in either order; as the values are only added, the sum and the
        // reader's position come out the same.
        cropX = unitX * (uint64_t(bits.Golomb()) + bits.Golomb());
        cropY = unitY * (uint64_t(bits.Golomb()) + bits.Golomb());
    }
    if (!bits.Ok() || codedWidth == 0 || codedHeight == 0 || codedWidth > kMaxSide || codedHeight > kMaxSide ||
        cropX >= codedWidth || cropY >= codedHeight)
        return false;
    width = static_cast<uint32_t>(codedWidth - cropX);
    height = static_cast<uint32_t>(codedHeight - cropY);
    numUnitsInTick = 0;
    timeScale = 0;

    // Down to the VUI; a failure from here on keeps the size.
    bits.Golomb();  // bit_depth_luma_minus8
    bits.Golomb();  // bit_depth_chroma_minus8
    const uint32_t pocLsbBits = bits.Golomb() + 4;
    if (pocLsbBits > 16)
        return true;
    const bool orderingInfo = bits.Flag();
    // Without orderingInfo only one triple is stored, for the highest sub-layer; with it there are
    // subLayers + 1.
    for (uint32_t i = orderingInfo ? 0 : subLayers; i <= subLayers; ++i)
    {
        bits.Golomb();
        bits.Golomb();
        bits.Golomb();
    }
    for (int i = 0; i < 6; ++i)
        bits.Golomb();  // coding block, transform block sizes and depths
    if (bits.Flag() && bits.Flag())  // scaling_list_enabled_flag, sps_scaling_list_data_present_flag
        SkipScalingListData(bits);
    bits.Skip(2);  // amp_enabled_flag, sample_adaptive_offset_enabled_flag
    if (bits.Flag())  // pcm_enabled_flag
    {
        bits.Skip(8);
        bits.Golomb();
        bits.Golomb();
        bits.Skip(1);
    }
    const uint32_t refPicSets = bits.Golomb();
    if (refPicSets > kMaxRefPicSets || !bits.Ok())
        return true;
    uint32_t deltaPocs[kMaxRefPicSets] = {};
    for (uint32_t i = 0; i < refPicSets; ++i)
    {
        if (!SkipShortTermRefPicSet(bits, i, deltaPocs))
            return true;
    }
    if (bits.Flag())  // long_term_ref_pics_present_flag
    {
        const uint32_t longTerm = bits.Golomb();
        if (longTerm > 32)
            return true;
        // Each entry is a picture order count of pocLsbBits bits and one flag, which is why that
        // width was kept.
        for (uint32_t i = 0; i < longTerm; ++i)
            bits.Skip(pocLsbBits + 1);
    }
    bits.Skip(2);  // sps_temporal_mvp_enabled_flag, strong_intra_smoothing_enabled_flag
    if (!bits.Flag())  // vui_parameters_present_flag
        return true;
    VuiFields::SkipPictureFields(bits);
    bits.Skip(3);  // neutral_chroma, field_seq, frame_field_info_present flags
    if (bits.Flag())  // default_display_window_flag
    {
        for (int i = 0; i < 4; ++i)
            bits.Golomb();
    }
    VuiFields::ReadTiming(bits, numUnitsInTick, timeScale);
    return true;
}

double HevcSps::FrameRate() const
{
    if (numUnitsInTick == 0 || timeScale == 0)
        return 0.0;
    // Here a tick is a whole picture, so nothing is halved: 60000 / 1001 gives 59.94.
    return double(timeScale) / numUnitsInTick;
}
