/*
 * Both methods consume bits from the caller's reader, so they depend on its position and leave it
 * behind what they read.
 */
#include "formats/codecs/VuiFields.h"

#include "formats/codecs/BitReader.h"

void VuiFields::SkipPictureFields(BitReader& bits)
{
    // The 8-bit value is read only when the flag is set; 255 announces two explicit 16-bit
    // numbers.
    if (bits.Flag() && bits.Bits(8) == 255)  // aspect_ratio_info_present_flag, Extended_SAR
        bits.Skip(32);
    if (bits.Flag())  // overscan_info_present_flag
        bits.Skip(1);
    if (bits.Flag())  // video_signal_type_present_flag
    {
        bits.Skip(4);
        if (bits.Flag())  // colour_description_present_flag
            bits.Skip(24);
    }
    if (bits.Flag())  // chroma_loc_info_present_flag
    {
        bits.Golomb();
        bits.Golomb();
    }
}

bool VuiFields::ReadTiming(BitReader& bits, uint32_t& numUnitsInTick, uint32_t& timeScale)
{
    if (!bits.Flag())
        return false;
    const uint32_t units = bits.Bits(32);
    const uint32_t scale = bits.Bits(32);
    // Checked before assigning, so a failed read leaves the caller's values untouched.
    if (!bits.Ok())
        return false;
    numUnitsInTick = units;
    timeScale = scale;
    return true;
}
