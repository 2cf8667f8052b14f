// The DSD analyser on DSF and DSDIFF files built here from the layouts of
// the formats (Debian has no encoder for either): plain DSD and DST in
// DSDIFF, the rates' trade names, forged chunks. ffprobe reads the same
// bytes with the same durations.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/ByteString.h"
#include "tests/SingleStreamAudio.h"
#include "tests/TestFiles.h"

namespace
{
using ByteString::Be16;
using ByteString::Be32;
using ByteString::Be64;
using ByteString::Le32;
using ByteString::Le64;
using SingleStreamAudio::Analyse;

std::string Dsd(const std::string& track)
{
    return SingleStreamAudio::Record("DSD Audio", track);
}

// DSF: "DSD " and "fmt " chunks, then a "data" chunk of dataBytes; the
// chunks declare the sound of samples (a file cut behind dataBytes when
// they hold less).
std::string Dsf(uint32_t channels, uint32_t rate, uint64_t samples, size_t dataBytes = 4096)
{
    const uint64_t total = 28 + 52 + 12 + std::max<uint64_t>(dataBytes, samples * channels / 8);
    // Channel type 1 is mono, 2 stereo.
    return "DSD " + Le64(28) + Le64(total) + Le64(0) + "fmt " + Le64(52) + Le32(1) + Le32(0) +
           Le32(channels == 1 ? 1 : 2) + Le32(channels) + Le32(rate) + Le32(1) + Le64(samples) + Le32(4096) + Le32(0) + "data" +
           Le64(12 + dataBytes) + std::string(dataBytes, 'i');
}

std::string Chunk(const std::string& id, const std::string& data)
{
    return id + Be64(data.size()) + data + (data.size() % 2 != 0 ? std::string(1, '\0') : "");
}

std::string Properties(uint32_t rate, uint16_t channels, const std::string& compression)
{
    std::string ids;
    for (uint16_t i = 0; i < channels; ++i)
        ids += "C   ";
    return Chunk("PROP", "SND " + Chunk("FS  ", Be32(rate)) + Chunk("CHNL", Be16(channels) + ids) +
                             Chunk("CMPR", compression + "\x0E" "not compressed" + '\0'));
}

std::string Form(const std::string& chunks)
{
    return "FRM8" + Be64(4 + chunks.size()) + "DSD " + chunks;
}

const std::string kVersion = Chunk("FVER", Be32(0x01050000));

// DSDIFF with plain DSD: one bit per sample and channel, bytes interleaved.
std::string Dsdiff(uint32_t rate, uint16_t channels, size_t soundBytes)
{
    return Form(kVersion + Properties(rate, channels, "DSD ") + Chunk("DSD ", std::string(soundBytes, 'i')));
}

// DSDIFF with DST: "FRTE" (frames, frames per second), then the frames.
std::string Dst(uint32_t frames, uint16_t perSecond)
{
    std::string sound = Chunk("FRTE", Be32(frames) + Be16(perSecond));
    for (uint32_t i = 0; i < frames; ++i)
        sound += Chunk("DSTF", std::string(20, '\0'));
    return Form(kVersion + Properties(2822400, 2, "DST ") + Chunk("DST ", sound));
}
}

// Checked against ffprobe and mediainfo: DSF takes its duration from the
// sample count (mediainfo; ffprobe counts the padded data blocks), DSD's
// bitrate is the rate times the channels, DST's the chunk's bytes over the
// frames' duration. ffprobe gives the rate in bytes (352800 Hz for DSD64),
// the files and mediainfo in bits.
TEST(Dsd, Files)
{
    struct Case
    {
        const char* what;
        std::string bytes;
        const char* track;  // nullptr: not recognised
    };
    const Case cases[] = {
        {"DSF DSD64", Dsf(2, 2822400, 1411200), "audio=[DSD (DSD64)] 2ch 2822400Hz 5645kbps 1s"},
        {"DSF DSD128", Dsf(1, 5644800, 1411200), "audio=[DSD (DSD128)] 1ch 5644800Hz 5645kbps 0s"},
        {"DSF DSD512 of the 48 kHz family", Dsf(2, 48000 * 512, 24576000 * 3),
         "audio=[DSD (DSD512)] 2ch 24576000Hz 49152kbps 3s"},
        {"DSF, a rate of no name", Dsf(2, 1000000, 2500000), "audio=[DSD] 2ch 1000000Hz 2000kbps 3s"},
        // 176400 bytes of two channels: 705600 samples, 0.25 s.
        {"DSDIFF DSD64", Dsdiff(2822400, 2, 176400), "audio=[DSD (DSD64)] 2ch 2822400Hz 5645kbps 0s"},
        {"DSDIFF DSD256, 6 channels", Dsdiff(11289600, 6, 3 * 11289600 / 8 * 6),
         "audio=[DSD (DSD256)] 6ch 11289600Hz 67738kbps 3s"},
        // 113 frames at 75 a second: 1.507 s, 3634 bytes.
        {"DSDIFF DST", Dst(113, 75), "audio=[DST (DSD64)] 2ch 2822400Hz 19kbps 2s"},
        {"DST without frame rate", Dst(3, 0), "audio=[DST (DSD64)] 2ch 2822400Hz 0kbps 0s"},
        {"DSF without channels", Dsf(0, 2822400, 1411200), nullptr},
        {"DSF without rate", Dsf(2, 0, 1411200), nullptr},
        // Rates and channels no DSD stream has (damaged fields): below 1 MHz,
        // above 50 MHz, more than 1 Gbit/s in all.
        {"DSF at 128 Hz", Dsf(2, 128, 1411200), nullptr},
        {"DSF at 2^31 Hz", Dsf(2, 0x80000000u, 1411200), nullptr},
        {"DSDIFF of 65535 channels", Dsdiff(2822400, 65535, 4096), nullptr},
        // A sample count that the declared file cannot hold: the data
        // chunk's 4096 bytes of 2 channels (16384 samples) tell it.
        {"DSF count past its data", Dsf(2, 2822400, 1411200).replace(12, 8, Le64(28 + 52 + 12 + 4096)),
         "audio=[DSD (DSD64)] 2ch 2822400Hz 5645kbps 0s"},
        {"DSF fmt cut", Dsf(2, 2822400, 1411200).substr(0, 79), nullptr},
        {"DSDIFF without properties", Form(kVersion + Chunk("DSD ", "iiii")), nullptr},
        {"DSDIFF without rate", Form(Chunk("PROP", "SND " + Chunk("CHNL", Be16(2)))), nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.track != nullptr ? Dsd(c.track) : "", Analyse(c.bytes)) << c.what;
}

// DSF and DSDIFF as wvunpack writes them (tests/data/make-dsd.sh), checked
// against ffprobe and mediainfo: 0.104 s and 0.029 s (both), 1 and 2
// channels, 2822400 and 5644800 Hz (mediainfo; ffprobe 352800 and 705600,
// the rate in bytes); the bitrate is the rate times the channels (2822.4
// and 11289.6 kbit/s, ffprobe the same, mediainfo the same within 0.5 %).
TEST(Dsd, WvunpackFiles)
{
    struct Case
    {
        const char* file;
        const char* track;
    };
    const Case cases[] = {
        {"dsd/wvunpack-dsd64-mono.dsf", "audio=[DSD (DSD64)] 1ch 2822400Hz 2822kbps 0s"},
        {"dsd/wvunpack-dsd64-mono.dff", "audio=[DSD (DSD64)] 1ch 2822400Hz 2822kbps 0s"},
        {"dsd/wvunpack-dsd128-stereo.dff", "audio=[DSD (DSD128)] 2ch 5644800Hz 11290kbps 0s"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Dsd(c.track), SingleStreamAudio::AnalyseFixture(c.file)) << c.file;
    // Cut anywhere behind the headers, the values stay; flipped, what is
    // still recognised is still DSD.
    for (const Case& c : cases)
    {
        const std::string bytes = TestFiles::ReadFile(TestFiles::Data(c.file));
        EXPECT_GT(200u, SingleStreamAudio::CheckCuts(bytes, c.file));
        EXPECT_LT(0u, SingleStreamAudio::CheckFlips(bytes, 200, c.file));
    }
}

// DSDIFF's chunk walk: sound data before the properties, sizes past the
// end, a property chunk far larger than its content, endless empty chunks.
TEST(Dsd, DsdiffChunks)
{
    const std::string properties = Properties(2822400, 2, "DSD ");
    const std::string sound = Chunk("DSD ", std::string(176400, 'i'));
    const std::string quarter = Dsd("audio=[DSD (DSD64)] 2ch 2822400Hz 5645kbps 0s");
    EXPECT_EQ(quarter, Analyse(Form(Chunk("COMT", "abc") + sound + properties)));
    // Sound data declared longer than the file holds: the bytes present
    // (705600 of them, 1 s) tell the duration.
    EXPECT_EQ(Dsd("audio=[DSD (DSD64)] 2ch 2822400Hz 5645kbps 1s"),
              Analyse(Form(properties + "DSD " + Be64(uint64_t(1) << 62) + std::string(705600, 'i'))));
    // A property chunk of 2^62 bytes: read 64 KiB into, its chunks found.
    EXPECT_EQ(Dsd("audio=[DSD (DSD64)] 2ch 2822400Hz 5645kbps 0s"),
              Analyse(Form("PROP" + Be64(uint64_t(1) << 62) + properties.substr(12))));
    // A chunk past the end before the properties: no properties.
    EXPECT_EQ("", Analyse(Form("JUNK" + Be64(uint64_t(1) << 62) + properties + sound)));
    std::string empty;
    for (int i = 0; i < 2000; ++i)
        empty += Chunk("JUNK", "");
    EXPECT_EQ("", Analyse(Form(empty + properties + sound)));
}

// Headers are all that is read: a cut file keeps its rate and channels, a
// DSDIFF file of 1 TiB of sound costs what a small one does.
TEST(Dsd, CutDamagedAndHuge)
{
    const std::string dsf = Dsf(2, 2822400, 1411200);
    EXPECT_EQ(80u, SingleStreamAudio::CheckCuts(dsf, "DSF"));
    const std::string dsdiff = Dsdiff(2822400, 2, 176400);
    EXPECT_GT(200u, SingleStreamAudio::CheckCuts(dsdiff, "DSDIFF"));
    EXPECT_LT(50u, SingleStreamAudio::CheckFlips(dsf, 80, "DSF"));
    EXPECT_LT(50u, SingleStreamAudio::CheckFlips(dsdiff, 120, "DSDIFF"));
    const std::string head = Form(kVersion + Properties(2822400, 2, "DSD ") + "DSD " + Be64(uint64_t(1) << 40));
    SingleStreamAudio::SparseSource sparse(head, head.size() + (uint64_t(1) << 40));
    // 2^40 bytes of two channels at 2822400 Hz: 1558265 s.
    EXPECT_EQ(Dsd("audio=[DSD (DSD64)] 2ch 2822400Hz 5645kbps 1558265s"), Analyse(sparse));
    EXPECT_GE(96u << 10, sparse.BytesRead());
}
