#include "formats/codecs/PesVideoFormat.h"

#include "formats/codecs/H264Sps.h"
#include "formats/codecs/HevcSps.h"
#include "formats/codecs/MpegVideoSequence.h"
#include "formats/codecs/VideoCodecTable.h"

namespace
{
// The codes of the video table that name these codings (as Matroska's
// analyser maps its codec IDs).
std::string CodecText(const char* key)
{
    return FormatVideoCodec(FindVideoCodec(key), std::string(key));
}

// Calls parse on each NAL unit behind a 3-byte start code, up to the next
// start code, until it succeeds.
template <class Parse>
bool EachNal(const unsigned char* bytes, size_t size, Parse parse)
{
    size_t i = 0;
    while (i + 3 < size)
    {
        if (bytes[i] != 0 || bytes[i + 1] != 0 || bytes[i + 2] != 1)
        {
            ++i;
            continue;
        }
        const size_t start = i + 3;
        size_t end = start;
        while (end + 2 < size && !(bytes[end] == 0 && bytes[end + 1] == 0 && bytes[end + 2] == 1))
            ++end;
        if (end + 2 >= size)
            end = size;
        if (parse(bytes + start, end - start))
            return true;
        i = end;
    }
    return false;
}

bool ReadH264(const unsigned char* bytes, size_t size, PesVideoFormat& format)
{
    H264Sps sps;
    if (!EachNal(bytes, size, [&](const unsigned char* nal, size_t n) { return sps.Parse(nal, n); }))
        return false;
    format.codec = CodecText("avc1");
    format.width = sps.width;
    format.height = sps.height;
    format.frameRate = sps.FrameRate();
    return true;
}
}

bool PesVideoFormat::Read(StreamCoding coding, const unsigned char* bytes, size_t size)
{
    if (coding == StreamCoding::Hevc)
    {
        codec = CodecText("hvc1");
        HevcSps sps;
        if (!EachNal(bytes, size, [&](const unsigned char* nal, size_t n) { return sps.Parse(nal, n); }))
            return false;
        width = sps.width;
        height = sps.height;
        frameRate = sps.FrameRate();
        return true;
    }
    if (coding == StreamCoding::H264)
    {
        codec = CodecText("avc1");
        return ReadH264(bytes, size, *this);
    }
    codec = CodecText("MPG2");
    MpegVideoSequence sequence;
    if (sequence.Find(bytes, size))
    {
        codec = CodecText(sequence.mpeg2 ? "MPG2" : "MPG1");
        width = sequence.width;
        height = sequence.height;
        frameRate = sequence.FrameRate();
        return true;
    }
    // A program stream's video stream IDs hold H.264 too.
    return ReadH264(bytes, size, *this);
}
