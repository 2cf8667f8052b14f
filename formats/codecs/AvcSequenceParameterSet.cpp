/*
 * Turns an H.264 sequence parameter set into a cropped picture size in pixels, plus profile and
 * level. Parse drops the emulation prevention bytes into a buffer, then reads the fields in stream
 * order through one BitReader, because each field's place depends on the lengths of those before
 * it. A failed read sticks in the reader, so one check after the crop fields covers the whole
 * walk. profile and level are stored before that check and may change on failure; width and height
 * are written only on success.
 */
#include "formats/codecs/AvcSequenceParameterSet.h"

#include <vector>

#include "formats/codecs/BitReader.h"

namespace
{
// The profiles whose sets carry chroma format, bit depths and scaling
// matrices.
bool HasChromaInfo(unsigned profile)
{
    for (unsigned p : {100u, 110u, 122u, 244u, 44u, 83u, 86u, 118u, 128u, 138u, 139u, 134u, 135u})
        if (profile == p)
            return true;
    return false;
}

void SkipScalingList(BitReader& bits, unsigned size)
{
    // delta_scale is -128 to 127; a damaged one must not overflow.
    int64_t last = 8;
    int64_t next = 8;
    for (unsigned j = 0; j < size && bits.Ok(); ++j)
    {
        // Keeps the value in 0 to 255: last 8 with a delta of -10 gives 254. Once it is 0 the
        // stream holds no further deltas for this list, so the remaining rounds read nothing.
        if (next != 0)
            next = ((last + bits.SignedGolomb()) % 256 + 256) % 256;
        last = next == 0 ? last : next;
    }
}
}

bool AvcSequenceParameterSet::Parse(const unsigned char* bytes, size_t size)
{
    if (size < 4 || (bytes[0] & 0x1F) != 7)
        return false;
    // The payload without emulation prevention: 00 00 03 stands for 00 00.
    std::vector<unsigned char> rbsp;
    rbsp.reserve(size);
    for (size_t i = 1; i < size; ++i)
    {
        // The test looks at the input, not at rbsp, so 00 00 03 00 00 03 01 loses both 03 bytes.
        // Starting at index 3 keeps the header byte out of the pattern.
        if (i >= 3 && bytes[i] == 3 && bytes[i - 1] == 0 && bytes[i - 2] == 0 && i + 1 < size && bytes[i + 1] <= 3)
            continue;
        rbsp.push_back(bytes[i]);
    }
    BitReader bits(rbsp.data(), rbsp.size());
    profile = static_cast<uint8_t>(bits.Bits(8));
    bits.Skip(8);  // constraint flags
    level = static_cast<uint8_t>(bits.Bits(8));
    bits.Golomb();  // seq_parameter_set_id
    uint32_t chroma = 1;
    bool separatePlanes = false;
    if (HasChromaInfo(profile))
    {
        chroma = bits.Golomb();
        if (chroma == 3)
            separatePlanes = bits.Flag();
        bits.Golomb();  // bit depths
        bits.Golomb();
        bits.Skip(1);
        if (bits.Flag())
        {
            for (unsigned i = 0; i < (chroma == 3 ? 12u : 8u) && bits.Ok(); ++i)
                if (bits.Flag())
                    SkipScalingList(bits, i < 6 ? 16 : 64);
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
    bits.Golomb();  // max_num_ref_frames
    bits.Skip(1);
    const uint32_t widthInMbs = bits.Golomb() + 1;
    const uint32_t heightInMapUnits = bits.Golomb() + 1;
    const bool frameMbsOnly = bits.Flag();
    if (!frameMbsOnly)
        bits.Skip(1);
    bits.Skip(1);
    uint32_t crop[4] = {0, 0, 0, 0};  // left, right, top, bottom
    if (bits.Flag())
    {
        for (uint32_t& c : crop)
            c = bits.Golomb();
    }
    // Sizes beyond 16384 macroblocks a side are no picture.
    if (!bits.Ok() || chroma > 3 || widthInMbs > 16384 || heightInMapUnits > 16384)
        return false;
    const uint32_t frameHeightInMbs = (frameMbsOnly ? 1 : 2) * heightInMapUnits;
    // Cropping counts in chroma samples: 4:2:0 halves both ways, 4:2:2
    // across only; monochrome and separate planes count luma samples.
    const bool lumaUnits = chroma == 0 || separatePlanes;
    const uint32_t unitX = lumaUnits || chroma == 3 ? 1 : 2;
    // For 4:2:0 frames of 120 by 68 macroblocks, a bottom crop of 4 steps of 2 rows turns
    // 1920x1088 into 1920x1080; with field coding a step is 4 rows.
    const uint32_t unitY = (lumaUnits || chroma != 1 ? 1 : 2) * (frameMbsOnly ? 1 : 2);
    const uint64_t cropX = uint64_t(unitX) * (uint64_t(crop[0]) + crop[1]);
    const uint64_t cropY = uint64_t(unitY) * (uint64_t(crop[2]) + crop[3]);
    if (cropX >= widthInMbs * 16u || cropY >= frameHeightInMbs * 16u)
        return false;
    width = static_cast<uint32_t>(widthInMbs * 16u - cropX);
    height = static_cast<uint32_t>(frameHeightInMbs * 16u - cropY);
    return true;
}
