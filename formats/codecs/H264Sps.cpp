/*
 * Extracts format, cropped size and tick values from an H.264 sequence parameter set; FrameRate
 * later works from the stored ticks alone. Parse leaves out the NAL header, then reads the fields
 * in stream order, stopping early where a value is out of range. A failed read up to the crop
 * window makes it return false, possibly with profile, level and chromaFormat already overwritten.
 * Once the size is stored the result is true, whatever the VUI yields.
 */
#include "formats/codecs/H264Sps.h"

#include "formats/codecs/BitReader.h"
#include "formats/codecs/NalPayload.h"
#include "formats/codecs/VuiFields.h"

namespace
{
// The largest picture a level allows is 139264 macroblocks (level 6.2); a
// side of 1024 macroblocks (16384 samples) is beyond every level.
const uint32_t kMaxMacroblocks = 1024;

// Parse reads chroma format, bit depths and scaling matrices only for these profiles. A profile
// wrongly left out would have those bits taken for log2_max_frame_num_minus4 and shift every later
// field.
bool HasChromaFormat(uint32_t profile)
{
    switch (profile)
    {
    case 100: case 110: case 122: case 244: case 44: case 83: case 86: case 118: case 128: case 138:
    case 139: case 134: case 135:
        return true;
    default:
        return false;
    }
}

// scaling_list(): only skipped; the deltas say how many values follow.
void SkipScalingList(BitReader& bits, int size)
{
    int last = 8;
    int next = 8;
    for (int j = 0; j < size && bits.Ok(); ++j)
    {
        // The sum is 64-bit because SignedGolomb can return values near the int32_t limits. A
        // first delta of -8 gives 0, which ends the deltas: the other entries occupy no bits.
        if (next != 0)
            next = static_cast<int>(((int64_t(last) + bits.SignedGolomb()) % 256 + 256) % 256);
        last = next == 0 ? last : next;
    }
}
}

bool H264Sps::Parse(const unsigned char* nal, size_t size)
{
    if (size < 4 || (nal[0] & 0x1F) != 7)
        return false;
    const NalPayload rbsp(nal + 1, size - 1);
    BitReader bits(rbsp.Data(), rbsp.Size());
    profile = bits.Bits(8);
    bits.Skip(8);  // constraint flags
    level = bits.Bits(8);
    bits.Golomb();  // seq_parameter_set_id
    chromaFormat = 1;
    if (HasChromaFormat(profile))
    {
        chromaFormat = bits.Golomb();
        if (chromaFormat > 3)
            return false;
        bool separatePlanes = false;
        if (chromaFormat == 3)
            separatePlanes = bits.Flag();
        if (separatePlanes)
            chromaFormat = 0;  // each plane coded as monochrome
        bits.Golomb();      // bit_depth_luma_minus8
        bits.Golomb();      // bit_depth_chroma_minus8
        bits.Skip(1);   // qpprime_y_zero_transform_bypass_flag
        if (bits.Flag())  // seq_scaling_matrix_present_flag
        {
            const int lists = chromaFormat == 3 ? 12 : 8;
            for (int i = 0; i < lists && bits.Ok(); ++i)
            {
                if (bits.Flag())
                    SkipScalingList(bits, i < 6 ? 16 : 64);
            }
        }
    }
    bits.Golomb();  // log2_max_frame_num_minus4
    const uint32_t pocType = bits.Golomb();
    if (pocType == 0)
    {
        bits.Golomb();
    }
    else if (pocType == 1)
    {
        bits.Skip(1);
        bits.SignedGolomb();
        bits.SignedGolomb();
        const uint32_t cycle = bits.Golomb();
        if (cycle > 255)
            return false;
        for (uint32_t i = 0; i < cycle && bits.Ok(); ++i)
            bits.SignedGolomb();
    }
    else if (pocType != 2)
    {
        // Type 2 has no fields of its own; for an undefined type the place of the next field would
        // be unknown.
        return false;
    }
    bits.Golomb();      // max_num_ref_frames
    bits.Skip(1);   // gaps_in_frame_num_value_allowed_flag
    const uint32_t widthMbs = bits.Golomb() + 1;
    const uint32_t heightUnits = bits.Golomb() + 1;
    frameMbsOnly = bits.Flag();
    if (!bits.Ok() || widthMbs > kMaxMacroblocks || heightUnits > kMaxMacroblocks)
        return false;
    if (!frameMbsOnly)
        bits.Skip(1);  // mb_adaptive_frame_field_flag
    bits.Skip(1);      // direct_8x8_inference_flag
    uint32_t cropLeft = 0, cropRight = 0, cropTop = 0, cropBottom = 0;
    if (bits.Flag())
    {
        cropLeft = bits.Golomb();
        cropRight = bits.Golomb();
        cropTop = bits.Golomb();
        cropBottom = bits.Golomb();
    }
    if (!bits.Ok())
        return false;
    // Cropping counts chroma samples, in field pairs when coded as fields.
    const uint64_t unitX = chromaFormat == 1 || chromaFormat == 2 ? 2 : 1;
    const uint64_t unitY = (chromaFormat == 1 ? 2 : 1) * (frameMbsOnly ? 1 : 2);
    const uint64_t codedWidth = uint64_t(widthMbs) * 16;
    // With field coding a map unit covers two macroblock rows: 34 units give 34 * 16 * 2 = 1088
    // rows. In 4:2:0 a cropBottom of 2 then takes 2 * 4 = 8 of them, leaving 1080.
    const uint64_t codedHeight = uint64_t(heightUnits) * 16 * (frameMbsOnly ? 1 : 2);
    const uint64_t cropX = unitX * (uint64_t(cropLeft) + cropRight);
    const uint64_t cropY = unitY * (uint64_t(cropTop) + cropBottom);
    // Equality is refused too, so width and height are at least 1 and the subtractions cannot
    // wrap.
    if (cropX >= codedWidth || cropY >= codedHeight)
        return false;
    width = static_cast<uint32_t>(codedWidth - cropX);
    height = static_cast<uint32_t>(codedHeight - cropY);

    numUnitsInTick = 0;
    timeScale = 0;
    // A set cut right here reads the flag as 0 and still succeeds, with both tick values left at
    // 0.
    if (!bits.Flag())  // vui_parameters_present_flag
        return true;
    VuiFields::SkipPictureFields(bits);
    VuiFields::ReadTiming(bits, numUnitsInTick, timeScale);
    // What follows (HRD parameters, restrictions) is not needed.
    return true;
}

double H264Sps::FrameRate() const
{
    // Keeps the division from a zero divisor; 60000 over 2 * 1001 gives 29.97. The product is
    // taken in double, so a large numUnitsInTick cannot overflow it.
    if (numUnitsInTick == 0 || timeScale == 0)
        return 0.0;
    // Two ticks to a frame: a tick is one field.
    return double(timeScale) / (2.0 * numUnitsInTick);
}
