// The Monkey's Audio analyser on files built here from the layout of the
// format (Debian has no encoder): the descriptor and header of version
// 3980 on, the single header before it. ffprobe reads the same bytes with
// the same durations.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/ape/ApeHeader.h"
#include "tests/ByteString.h"
#include "tests/SingleStreamAudio.h"
#include "tests/StreamChecks.h"
#include "tests/TestFiles.h"

namespace
{
using ByteString::Le16;
using ByteString::Le32;
using SingleStreamAudio::Analyse;

std::string Ape(const std::string& track)
{
    return SingleStreamAudio::Record("Monkey's Audio", track);
}

// A seek table of one offset per frame, then frames of frameBytes.
std::string Frames(uint32_t frames, uint32_t firstFrame, size_t frameBytes)
{
    std::string table;
    for (uint32_t i = 0; i < frames; ++i)
        table += Le32(static_cast<uint32_t>(firstFrame + i * frameBytes));
    return table + std::string(frames * frameBytes, '\x11');
}

// Version 3980 on: the 52-byte descriptor, the 24-byte header, the table.
std::string Current(uint16_t version, uint16_t level, uint32_t blocksPerFrame, uint32_t finalBlocks, uint32_t frames,
                    uint16_t channels, uint32_t rate, size_t frameBytes = 400, const char* id = "MAC ")
{
    return id + Le16(version) + Le16(0) + Le32(52) + Le32(24) + Le32(frames * 4) + Le32(0) +
           Le32(static_cast<uint32_t>(frames * frameBytes)) + Le32(0) + Le32(0) + std::string(16, '\0') + Le16(level) +
           Le16(0) + Le32(blocksPerFrame) + Le32(finalBlocks) + Le32(frames) + Le16(16) + Le16(channels) + Le32(rate) +
           Frames(frames, 52 + 24 + frames * 4, frameBytes);
}

// Before 3980: one 32-byte header; flag 32: no WAV header stored.
std::string Old(uint16_t version, uint16_t level, uint16_t channels, uint32_t rate, uint32_t frames,
                uint32_t finalBlocks, size_t frameBytes = 300)
{
    return "MAC " + Le16(version) + Le16(level) + Le16(32) + Le16(channels) + Le32(rate) + Le32(0) + Le32(0) +
           Le32(frames) + Le32(finalBlocks) + Frames(frames, 32 + frames * 4, frameBytes);
}

std::string ApeTag(size_t bytes)
{
    return std::string(bytes, 'x') + "APETAGEX" + Le32(2000) + Le32(static_cast<uint32_t>(bytes + 32)) + Le32(1) +
           Le32(0) + std::string(8, '\0');
}
}

// Durations checked against ffprobe: (frames - 1) x blocks per frame + the
// last frame's blocks, over the rate; bitrates every byte over that
// (mediainfo reads the current layout alike and refuses the old one).
TEST(MonkeysAudio, Headers)
{
    struct Case
    {
        const char* what;
        std::string bytes;
        const char* track;  // nullptr: not recognised
    };
    const Case cases[] = {
        // 2 x 294912 + 1000 blocks: 13.397 s; 1288 bytes.
        {"3990", Current(3990, 2000, 73728 * 4, 1000, 3, 2, 44100),
         "audio=[Monkey's Audio (Normal)] 2ch 44100Hz 1kbps 13s"},
        {"floating point", Current(3990, 5000, 73728 * 4, 1000, 3, 2, 44100, 400, "MACF"),
         "audio=[Monkey's Audio (Insane)] 2ch 44100Hz 1kbps 13s"},
        {"unknown level", Current(3990, 1500, 4096, 96, 2, 1, 8000), "audio=[Monkey's Audio] 1ch 8000Hz 13kbps 1s"},
        // Old headers: 294912 blocks a frame from 3950 on (3 x 294912 +
        // 5000 blocks: 40.35 s), 73728 from 3900 or for extra high from
        // 3800 (73728 + 100: 1.538 s), 9216 before (9216 + 100: 0.194 s).
        {"3970", Old(3970, 3000, 1, 22050, 4, 5000), "audio=[Monkey's Audio (High)] 1ch 22050Hz 0kbps 40s"},
        {"3800, extra high", Old(3800, 4000, 2, 48000, 2, 100), "audio=[Monkey's Audio (Extra-high)] 2ch 48000Hz 3kbps 2s"},
        {"3900", Old(3900, 1000, 2, 48000, 2, 100), "audio=[Monkey's Audio (Fast)] 2ch 48000Hz 3kbps 2s"},
        {"3800", Old(3800, 2000, 2, 48000, 2, 100), "audio=[Monkey's Audio (Normal)] 2ch 48000Hz 26kbps 0s"},
        {"no frame", Current(3990, 2000, 4096, 0, 0, 2, 44100), "audio=[Monkey's Audio (Normal)] 2ch 44100Hz 0kbps 0s"},
        // 2^32 - 1 frames of 2^32 - 1 blocks: beyond 32-bit seconds, no overflow.
        {"largest", Current(3990, 2000, 0xFFFFFFFFu, 0xFFFFFFFFu, 1, 2, 8000).replace(64, 4, Le32(0xFFFFFFFFu)),
         "audio=[Monkey's Audio (Normal)] 2ch 8000Hz 0kbps 0s"},
        // Rates no sound is stored at: a damaged field.
        {"rate below 1 kHz", Current(3990, 2000, 4096, 96, 2, 1, 999), nullptr},
        {"rate above 50 MHz", Current(3990, 2000, 4096, 96, 2, 1, 50000001), nullptr},
        {"no channels", Current(3990, 2000, 4096, 96, 2, 0, 44100), nullptr},
        {"no rate", Old(3970, 2000, 2, 0, 2, 100), nullptr},
        {"descriptor past the end", Current(3990, 2000, 4096, 96, 2, 2, 44100).replace(8, 4, Le32(0xFFFFFFF0u)),
         nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.track != nullptr ? Ape(c.track) : "", Analyse(c.bytes)) << c.what;
}

// An APEv2 tag, as Monkey's Audio files carry, and an ID3v2 tag in front
// are no audio: 1288 bytes over 13.397 s either way.
TEST(MonkeysAudio, Tags)
{
    const std::string bytes = Current(3990, 2000, 73728 * 4, 1000, 3, 2, 44100);
    const std::string id3v2 = std::string("ID3\x03\x00\x00\x00\x00\x00\x20", 10) + std::string(32, '\0');
    EXPECT_EQ(Ape("audio=[Monkey's Audio (Normal)] 2ch 44100Hz 1kbps 13s"), Analyse(id3v2 + bytes + ApeTag(40000)));
    EXPECT_EQ(Ape("audio=[Monkey's Audio (Normal)] 2ch 44100Hz 25kbps 13s"), Analyse(bytes + std::string(40000, 'x')));
}

// Both headers are all that is read: whole, the record; a cut file, the
// same; one of 1 TiB costs its head and its end.
TEST(MonkeysAudio, CutDamagedAndHuge)
{
    const std::string current = Current(3990, 2000, 73728 * 4, 1000, 3, 2, 44100);
    EXPECT_EQ(ApeHeader::kDescriptorSize + ApeHeader::kHeaderSize, SingleStreamAudio::CheckCuts(current, "3990"));
    EXPECT_EQ(ApeHeader::kOldHeaderSize, SingleStreamAudio::CheckCuts(Old(3970, 3000, 1, 22050, 4, 5000), "3970"));
    EXPECT_LT(60u, SingleStreamAudio::CheckFlips(current, 76, "3990"));
    // Any byte of both headers flipped, any 32-bit field overwritten with
    // an extreme: what is still recognised states a rate and a bitrate that
    // a stream can have.
    const uint32_t extremes[] = {0, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF};
    for (size_t at = 0; at + 4 <= 76; ++at)
    {
        std::vector<std::string> mutants;
        std::string flipped = current;
        flipped[at] = static_cast<char>(~flipped[at]);
        mutants.push_back(flipped);
        for (uint32_t value : extremes)
            mutants.push_back(std::string(current).replace(at, 4, Le32(value)));
        for (const std::string& mutant : mutants)
        {
            const StreamChecks::Outcome run = StreamChecks::Run(mutant);
            if (!run.recognised || run.info->GetAudioTrackCount() == 0)
                continue;
            EXPECT_LE(run.info->GetAudioSampleRate(0), 50000000u) << "at " << at;
            EXPECT_GE(run.info->GetAudioSampleRate(0), 1000u) << "at " << at;
            EXPECT_LE(run.info->GetAudioBitrate(0), 1000000u) << "at " << at;
        }
    }
    SingleStreamAudio::SparseSource sparse(current.substr(0, 76), uint64_t(1) << 40);
    // 2^40 bytes over 13.397 s would be 656 Gbit/s: no audio stream runs
    // above 1 Gbit/s, so the rate is not known.
    EXPECT_EQ(Ape("audio=[Monkey's Audio (Normal)] 2ch 44100Hz 0kbps 13s"), Analyse(sparse));
    EXPECT_GE(TestFiles::kHeadAndTailBytes, sparse.BytesRead());
}
