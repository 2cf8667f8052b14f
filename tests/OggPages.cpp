/*
 * Builds Ogg test data in memory: small codec header packets and the pages that carry them. The
 * head functions return bare packets, which callers pass to Page to be framed and checksummed.
 * Fields are appended one after another, so the order of the statements is the byte layout, and
 * moving one shifts every field after it. No state is kept between calls.
 */
#include "tests/OggPages.h"

#include <ogg/ogg.h>

namespace OggPages
{
void PutLe(std::string& out, uint64_t value, int bytes)
{
    // A shift by 64 bits or more is undefined, hence the test on i; SpeexHead depends on it for a
    // run of 12 zero bytes.
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>(i < 8 ? (value >> (8 * i)) & 0xFF : 0);
}

std::string Page(uint32_t serial, uint32_t pageNo, unsigned char flags, int64_t granule,
                 const std::vector<std::string>& packets, bool unfinished, unsigned char version)
{
    std::string lacing;
    std::string body;
    for (size_t i = 0; i < packets.size(); ++i)
    {
        size_t size = packets[i].size();
        // A packet of 600 bytes gives 255, 255, 90; one of exactly 255 gives 255, 0, and an empty
        // one a single 0.
        for (; size >= 255; size -= 255)
            lacing += static_cast<char>(255);
        // A value below 255 ends a packet, so an unfinished last packet gets none.
        if (!(unfinished && i + 1 == packets.size()))
            lacing += static_cast<char>(size);
        body += packets[i];
    }
    std::string header = "OggS";
    header += static_cast<char>(version);
    header += static_cast<char>(flags);
    PutLe(header, static_cast<uint64_t>(granule), 8);
    PutLe(header, serial, 4);
    PutLe(header, pageNo, 4);
    // Room for the checksum, filled in below.
    PutLe(header, 0, 4);
    // The count is one byte, so the packets of a page may need at most 255 lacing values.
    header += static_cast<char>(lacing.size());
    header += lacing;

    ogg_page page;
    page.header = reinterpret_cast<unsigned char*>(&header[0]);
    page.header_len = static_cast<long>(header.size());
    page.body = reinterpret_cast<unsigned char*>(&body[0]);
    page.body_len = static_cast<long>(body.size());
    // Writes into header through the borrowed pointer, so it has to run after the last append and
    // before the two strings are joined.
    ogg_page_checksum_set(&page);
    return header + body;
}

std::string VorbisId(int channels, uint32_t rate, int32_t nominal)
{
    std::string p = "\x01vorbis";
    PutLe(p, 0, 4);
    p += static_cast<char>(channels);
    PutLe(p, rate, 4);
    PutLe(p, 0, 4);
    PutLe(p, static_cast<uint32_t>(nominal), 4);
    PutLe(p, 0, 4);
    // Two exponents of 2: low half 8 for 256, high half 11 for 2048.
    p += '\xB8';
    p += '\x01';
    return p;
}

std::string OpusHead(int channels, uint16_t preSkip, uint32_t inputRate)
{
    std::string p = "OpusHead";
    p += '\x01';
    p += static_cast<char>(channels);
    PutLe(p, preSkip, 2);
    PutLe(p, inputRate, 4);
    PutLe(p, 0, 2);  // output gain
    p += '\0';       // mapping family 0: mono or stereo
    return p;
}

namespace
{
// The highest byte goes first: 34 in 3 bytes is 00 00 22. At most 8 bytes, or the shift is too
// wide.
void PutBe(std::string& out, uint64_t value, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}
}

std::string FlacHead(int channels, uint32_t rate, uint64_t totalSamples)
{
    // Split in two because the F of FLAC would be read as another hex digit of the escape.
    std::string p = "\x7F" "FLAC";
    p += '\x01';
    p += '\0';
    PutBe(p, 1, 2);  // one header packet follows
    p += "fLaC";
    p += '\x80';  // last metadata block, STREAMINFO
    // Length of what follows: 2 + 2 + 3 + 3 + 8 + 16 bytes.
    PutBe(p, 34, 3);
    PutBe(p, 4096, 2);
    PutBe(p, 4096, 2);
    PutBe(p, 0, 3);
    PutBe(p, 0, 3);
    // rate (20 bits), channels - 1 (3), bits per sample - 1 (5), samples (36)
    const uint64_t packed = static_cast<uint64_t>(rate) << 44 | static_cast<uint64_t>(channels - 1) << 41 |
                            static_cast<uint64_t>(15) << 36 | (totalSamples & 0xFFFFFFFFFULL);
    // 96000 Hz, 6 channels and no sample count give 17 70 0A F0 and four zero bytes.
    PutBe(p, packed, 8);
    p += std::string(16, '\0');  // MD5
    return p;
}

std::string SpeexHead(int channels, uint32_t rate, int32_t bitrate)
{
    std::string p = "Speex   ";
    std::string version = "1.2";
    version.resize(20, '\0');
    p += version;
    PutLe(p, 1, 4);   // version id
    PutLe(p, 80, 4);  // header size
    PutLe(p, rate, 4);
    PutLe(p, rate < 12500 ? 0 : 1, 4);  // mode
    PutLe(p, 4, 4);                     // mode bitstream version
    PutLe(p, static_cast<uint32_t>(channels), 4);
    PutLe(p, static_cast<uint32_t>(bitrate), 4);
    PutLe(p, rate < 12500 ? 160 : 320, 4);  // frame size
    PutLe(p, 0, 4);                         // vbr
    PutLe(p, 1, 4);                         // frames per packet
    PutLe(p, 0, 4 * 3);
    return p;
}

std::string TheoraId(uint32_t width, uint32_t height, uint32_t fpsNumerator, uint32_t fpsDenominator,
                     int granuleShift, int revision)
{
    std::string p = "\x80theora";
    p += '\x03';
    p += '\x02';
    p += static_cast<char>(revision);
    // Rounded up to whole macroblocks: a height of 180 gives 12 blocks or 192 lines, and so a
    // picture y of 12.
    const uint32_t blocksWide = (width + 15) / 16;
    const uint32_t blocksHigh = (height + 15) / 16;
    PutBe(p, blocksWide, 2);
    PutBe(p, blocksHigh, 2);
    PutBe(p, width, 3);
    PutBe(p, height, 3);
    p += '\0';  // picture x
    // picture y, counted from the bottom of the frame
    p += static_cast<char>(blocksHigh * 16 - height);
    PutBe(p, fpsNumerator, 4);
    PutBe(p, fpsDenominator, 4);
    PutBe(p, 1, 3);  // pixel aspect 1:1
    PutBe(p, 1, 3);
    p += '\0';       // colour space unspecified
    PutBe(p, 0, 3);  // nominal bitrate
    // quality (6 bits), keyframe granule shift (5), pixel format 4:2:0 (2),
    // reserved (3)
    PutBe(p, static_cast<uint32_t>(10 << 10 | (granuleShift & 31) << 5), 2);
    return p;
}

std::string SkeletonHead()
{
    std::string p = "fishead";
    p += '\0';
    PutLe(p, 3, 2);
    PutLe(p, 0, 2);
    PutLe(p, 0, 8);     // presentation time
    // Denominator of the time before it: 0/1000 s.
    PutLe(p, 1000, 8);
    PutLe(p, 0, 8);     // base time
    PutLe(p, 1000, 8);
    p += std::string(20, '\0');  // UTC
    return p;
}
}
