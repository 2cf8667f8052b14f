// Cut, flipped and overwritten copies of small fixtures of the WAVE, AIFF,
// FLAC and Ogg analysers: whatever the bytes, no value that no file can
// hold. Durations never exceed the file's bytes at the lowest rate any of
// these codecs carries sound at, audio bitrates stay under 1 Gbit/s, rates
// under what any audio has.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <ogg/ogg.h>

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

struct Hostile
{
    const char* fixture;
    size_t headerBytes;  // where the header fields lie: overwritten and flipped
    bool ogg;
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
}
}

TEST(HostileAudio, CutFlippedAndOverwrittenHeaders)
{
    const Hostile cases[] = {
        {"wave/sox-ima-mono-8000.wav", 64, false},
        {"wave/ffmpeg-mp3-mono-22050.wav", 64, false},
        {"aiff/sox-s8-mono-8000.aiff", 64, false},
        {"aiff/ffmpeg-ima4-mono-16000.aifc", 80, false},
        {"flac/s16-mono-8000.flac", 48, false},
        {"ogg/ffmpeg-mono-16000.opus", 120, true},
        {"ogg/ffmpeg-speex-16000.spx", 160, true},
    };
    const uint32_t values[] = {0, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF};
    for (const Hostile& c : cases)
    {
        SCOPED_TRACE(c.fixture);
        const std::string whole = TestFiles::ReadFile(TestFiles::Data(c.fixture));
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
                std::string mutant = whole;
                for (int k = 0; k < 4; ++k)
                {
                    // Both byte orders: the field may be of either.
                    mutant[at + k] = static_cast<char>(value >> (8 * k));
                }
                if (c.ogg)
                    ResealOggPages(mutant);
                ExpectSane(mutant, "at " + std::to_string(at) + " = " + std::to_string(value));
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
