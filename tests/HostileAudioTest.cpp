// Cut, flipped and overwritten copies of small fixtures of the WAVE, AIFF,
// FLAC and Ogg analysers, of the lossless, DSD and sync-word audio families
// and of FLV and the MPEG systems streams: whatever the bytes, no value that
// no file can hold. Durations (video and audio) never exceed the file's
// bytes at the lowest rate any of these codecs carries sound at, audio
// bitrates stay under 1 Gbit/s, rates under what any audio has.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <ogg/ogg.h>

#include "tests/ByteString.h"
#include "tests/TestFiles.h"
#include "model/CMediaInfo.h"

namespace
{
// Ogg pages carry a checksum: a page whose bytes were changed gets a new
// one, or the sync layer would drop it before the analyser sees a value.
void ResealOggPages(std::string& bytes)
{
    size_t at = 0;
    while (at + 27 <= bytes.size() && bytes.compare(at, 4, "OggS") == 0)
    {
        unsigned char* header = reinterpret_cast<unsigned char*>(&bytes[at]);
        const size_t segments = header[26];
        if (at + 27 + segments > bytes.size())
            return;
        size_t body = 0;
        for (size_t i = 0; i < segments; ++i)
            body += header[27 + i];
        if (at + 27 + segments + body > bytes.size())
            return;
        ogg_page page;
        page.header = header;
        page.header_len = static_cast<long>(27 + segments);
        page.body = header + page.header_len;
        page.body_len = static_cast<long>(body);
        ogg_page_checksum_set(&page);
        at += 27 + segments + body;
    }
}

using ByteString::Le16;
using ByteString::Le32;
using ByteString::Le64;

// Families without a Debian encoder, built from their layouts (as their own
// tests build them): Monkey's Audio of version 3990 (descriptor, header,
// seek table, three frames), a DSF file, AMR-NB at 12.2 kbit/s.
std::string MonkeysAudio()
{
    const uint32_t frames = 3;
    const size_t frameBytes = 400;
    std::string table;
    for (uint32_t i = 0; i < frames; ++i)
        table += Le32(static_cast<uint32_t>(52 + 24 + frames * 4 + i * frameBytes));
    return "MAC " + Le16(3990) + Le16(0) + Le32(52) + Le32(24) + Le32(frames * 4) + Le32(0) +
           Le32(static_cast<uint32_t>(frames * frameBytes)) + Le32(0) + Le32(0) + std::string(16, '\0') + Le16(2000) +
           Le16(0) + Le32(73728) + Le32(1000) + Le32(frames) + Le16(16) + Le16(2) + Le32(44100) + table +
           std::string(frames * frameBytes, '\x11');
}

std::string Dsf()
{
    const size_t dataBytes = 4096;
    return "DSD " + Le64(28) + Le64(28 + 52 + 12 + dataBytes) + Le64(0) + "fmt " + Le64(52) + Le32(1) + Le32(0) +
           Le32(2) + Le32(2) + Le32(2822400) + Le32(1) + Le64(16384) + Le32(4096) + Le32(0) + "data" +
           Le64(12 + dataBytes) + std::string(dataBytes, 'i');
}

std::string Amr()
{
    std::string frame(32, '\x55');
    frame[0] = static_cast<char>(7 << 3 | 0x04);
    std::string bytes = "#!AMR\n";
    for (int i = 0; i < 50; ++i)
        bytes += frame;
    return bytes;
}

struct Hostile
{
    const char* fixture;  // under tests/data, or the name of the bytes built
    size_t headerBytes;   // where the header fields lie: overwritten and flipped
    bool ogg;
    std::string (*build)();  // the bytes, where no fixture holds them
};

// Fails with the mutant's description when the record holds an absurd value.
void ExpectSane(const std::string& bytes, const std::string& what)
{
    TestFiles::ScratchFile file("hostile.bin", bytes);
    CMediaInfo* raw = nullptr;
    TestFiles::Analyse(file.path, raw);
    const std::unique_ptr<CMediaInfo> info(raw);
    if (!info)
        return;
    const uint64_t size = bytes.size();
    // 8 bit/s: below even Opus in discontinuous transmission.
    const uint64_t longest = size + 1;
    for (uint32_t i = 0; i < info->GetAudioTrackCount(); ++i)
    {
        EXPECT_LE(info->GetAudioDuration(i), longest) << what << "\n" << TestFiles::Summary(*info);
        EXPECT_LE(info->GetAudioBitrate(i), 1000000u) << what << "\n" << TestFiles::Summary(*info);
        EXPECT_LE(info->GetAudioSampleRate(i), 50000000u) << what << "\n" << TestFiles::Summary(*info);
    }
    EXPECT_LE(info->GetDuration(), longest) << what << "\n" << TestFiles::Summary(*info);
    // No picture stream has a side over 65535 or runs above 1000 fps (an
    // unknown rate, NaN, passes).
    EXPECT_LE(info->GetWidth(), 65535u) << what << "\n" << TestFiles::Summary(*info);
    EXPECT_LE(info->GetHeight(), 65535u) << what << "\n" << TestFiles::Summary(*info);
    EXPECT_FALSE(info->GetFrameRate() > 1000.0f) << what << "\n" << TestFiles::Summary(*info);
}
}

TEST(HostileAudio, CutFlippedAndOverwrittenHeaders)
{
    const Hostile cases[] = {
        {"wave/sox-ima-mono-8000.wav", 64, false, nullptr},
        {"wave/ffmpeg-mp3-mono-22050.wav", 64, false, nullptr},
        {"aiff/sox-s8-mono-8000.aiff", 64, false, nullptr},
        {"aiff/ffmpeg-ima4-mono-16000.aifc", 80, false, nullptr},
        {"flac/s16-mono-8000.flac", 48, false, nullptr},
        {"ogg/ffmpeg-mono-16000.opus", 120, true, nullptr},
        {"ogg/ffmpeg-speex-16000.spx", 160, true, nullptr},
        {"ogg/ffmpeg-mono-8000.ogg", 120, true, nullptr},
        {"ogg/ffmpeg-theora-short.ogv", 120, true, nullptr},
        {"tta/ffmpeg-u8-mono-8000.tta", 64, false, nullptr},
        {"wavpack/ffmpeg-s16-stereo-22050.wv", 64, false, nullptr},
        {"musepack/mpcenc-mono-48000.mpc", 64, false, nullptr},
        {"aac/lc-stereo-48000.aac", 32, false, nullptr},
        {"ac3/stereo-32000.ac3", 32, false, nullptr},
        {"dts/mono-32000.dts", 32, false, nullptr},
        {"flv/aac-mono.flv", 160, false, nullptr},
        {"flv/flv1-mp3.flv", 160, false, nullptr},
        {"mpegps/mpeg1-mp2.mpg", 64, false, nullptr},
        {"mpegts/h264-aac.ts", 64, false, nullptr},
        {"Monkey's Audio 3990", 96, false, MonkeysAudio},
        {"DSF", 92, false, Dsf},
        {"AMR-NB", 32, false, Amr},
    };
    const uint32_t values[] = {0, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF};
    for (const Hostile& c : cases)
    {
        SCOPED_TRACE(c.fixture);
        const std::string whole = c.build != nullptr ? c.build() : TestFiles::ReadFile(TestFiles::Data(c.fixture));
        ASSERT_GT(whole.size(), c.headerBytes);
        // A cut at every length of the headers, then at every 97th byte.
        for (size_t n = 0; n < whole.size(); n += n < 2 * c.headerBytes ? 1 : 97)
            ExpectSane(whole.substr(0, n), "cut at " + std::to_string(n));
        for (size_t at = 0; at < c.headerBytes; ++at)
        {
            std::string flipped = whole;
            flipped[at] = static_cast<char>(~flipped[at]);
            if (c.ogg)
                ResealOggPages(flipped);
            ExpectSane(flipped, "flipped at " + std::to_string(at));
            for (uint32_t value : values)
            {
                // Both byte orders: the field may be of either.
                for (bool big : {false, true})
                {
                    std::string mutant = whole;
                    for (int k = 0; k < 4; ++k)
                        mutant[at + k] = static_cast<char>(value >> (8 * (big ? 3 - k : k)));
                    if (c.ogg)
                        ResealOggPages(mutant);
                    ExpectSane(mutant, "at " + std::to_string(at) + " = " + std::to_string(value) +
                                           (big ? " (big-endian)" : ""));
                }
            }
        }
        // Each page's granule position overwritten (offset 6, 64-bit).
        if (c.ogg)
        {
            for (size_t at = whole.find("OggS"); at != std::string::npos; at = whole.find("OggS", at + 1))
            {
                for (uint32_t value : values)
                {
                    std::string mutant = whole;
                    for (int k = 0; k < 8; ++k)
                        mutant[at + 6 + k] = static_cast<char>(k < 4 ? value >> (8 * k) : (value >> 24 & 0x7F));
                    ResealOggPages(mutant);
                    ExpectSane(mutant, "granule of page at " + std::to_string(at) + " = " + std::to_string(value));
                }
            }
        }
    }
}
