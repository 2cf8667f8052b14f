#include <cstdint>
#include <string>

#include <gtest/gtest.h>
#include <wx/filename.h>

#include "formats/flac/FlacLastFrame.h"
#include "model/CMediaInfo.h"
#include "report/IntegrityText.h"
#include "report/XmlReport.h"
#include "tests/TestFiles.h"

// Copies of real WAVE, AIFF, FLAC and Ogg files cut short: each says it is
// cut, with the share missing and where its durations come from; the whole
// files say nothing.
namespace
{
struct Read
{
    bool recognised = false;
    std::string integrity;  // the text of the report's integrity line
    std::string xml;
};

Read ReadCopy(const std::string& bytes, size_t length)
{
    const std::string path = TestFiles::TempDir() + "/cut-copy";
    TestFiles::WriteFile(path, bytes.substr(0, length));
    CMediaInfo* info = nullptr;
    Read read;
    read.recognised = TestFiles::Analyse(path, info);
    if (info != nullptr)
    {
        read.integrity =
            IntegrityText::Describe(info->GetIntegrity(), static_cast<int64_t>(length)).ToStdString(wxConvUTF8);
        read.xml = XmlReport(wxFileName(path), *info);
    }
    delete info;
    return read;
}
}

TEST(CutFiles, SayTheyAreCut)
{
    const std::string present = ", durées calculées sur la partie présente";
    const std::string headers = ", durées selon les en-têtes";
    const struct
    {
        const char* file;
        long cut;  // bytes kept; below 0: that many taken off the end
        std::string integrity;
    } cases[] = {
        // WAVE: the data chunk declares 26,460 bytes behind offset 44; the
        // duration is that of the bytes present.
        {"wave/sox-s16-stereo-22050.wav", 3000, "fichier tronqué (89 % manquant)" + present},
        {"wave/sox-s16-stereo-22050.wav", -1, "fichier tronqué (moins de 1 % manquant)" + present},
        // RF64: the data size (11,200 bytes behind offset 80) is in "ds64".
        {"wave/ffmpeg-rf64-s16-mono-8000.wav", 2000, "fichier tronqué (82 % manquant)" + present},
        {"wave/ffmpeg-tags-info-8000.wav", -20, "fichier tronqué (1 % manquant)" + present},
        // AIFF: cut inside "SSND", the frames present; cut before it, the
        // common chunk's frame count for the whole.
        {"aiff/sox-s16-stereo-22050.aiff", 9000, "fichier tronqué (66 % manquant)" + present},
        {"aiff/ffmpeg-ima4-mono-16000.aifc", 3000, "fichier tronqué (50 % manquant)" + present},
        // Cut inside the offset fields of "SSND" (header at 98), the FORM
        // size declaring 4,914 bytes.
        {"aiff/ffmpeg-tags-text-8000.aiff", 110, "fichier tronqué (98 % manquant)" + headers},
        {"aiff/ffmpeg-tags-id3-8000.aiff", -10, "fichier tronqué (moins de 1 % manquant)" + present},
        // FLAC: the last frame header present ends frames short of the
        // declared total; the missing bytes at the rate of those present.
        {"flac/frames-s16-mono-8000.flac", 8000, "fichier tronqué (61 % manquant)" + headers},
        {"flac/frames-s16-mono-8000.flac", 12000, "fichier tronqué (47 % manquant)" + headers},
        // Ogg: the last page begins but ends past the end of the file; the
        // bytes missing are those of that page (2,102 of the 4,257 bytes of
        // the page at 12,845; 2,457 of 8,256 at 201; 3,084 of 3,526 at
        // 11,558).
        {"ogg/oggenc-stereo-44100.ogg", 15000, "fichier tronqué (12 % manquant)" + present},
        {"ogg/opusenc-stereo-44100.opus", -10, "fichier tronqué (moins de 1 % manquant)" + present},
        {"ogg/flac-mono-8000.oga", 6000, "fichier tronqué (29 % manquant)" + present},
        {"ogg/ogm-video-vorbis.ogm", 12000, "fichier tronqué (20 % manquant)" + present},
    };
    for (const auto& c : cases)
    {
        const std::string bytes = TestFiles::ReadFile(TestFiles::Data(c.file));
        const size_t length = c.cut >= 0 ? static_cast<size_t>(c.cut) : bytes.size() - static_cast<size_t>(-c.cut);
        SCOPED_TRACE(std::string(c.file) + " cut at " + std::to_string(length));
        ASSERT_LT(length, bytes.size());
        const Read cut = ReadCopy(bytes, length);
        EXPECT_TRUE(cut.recognised);
        EXPECT_EQ(c.integrity, cut.integrity);
        EXPECT_NE(std::string::npos, cut.xml.find("<integrite>" + c.integrity + "</integrite>"));

        const Read whole = ReadCopy(bytes, bytes.size());
        EXPECT_TRUE(whole.recognised);
        EXPECT_EQ("", whole.integrity);
        EXPECT_EQ(std::string::npos, whole.xml.find("<integrite>"));
    }

    // WAVE cut inside a "LIST" "INFO" chunk behind the data, which the RIFF
    // size counts: the audio is whole, 10 bytes of the tags are missing.
    std::string wave = TestFiles::ReadFile(TestFiles::Data("wave/sox-s16-stereo-22050.wav"));
    const std::string list("LIST\x1A\0\0\0INFOINAM\x0E\0\0\0Essai de coupe", 34);
    const uint32_t riff = static_cast<uint32_t>(wave.size() + list.size() - 8);
    for (int i = 0; i < 4; ++i)
        wave[4 + i] = static_cast<char>(riff >> (8 * i));
    wave += list;
    EXPECT_EQ("", ReadCopy(wave, wave.size()).integrity);
    EXPECT_EQ("fichier tronqué (moins de 1 % manquant)" + present, ReadCopy(wave, wave.size() - 10).integrity);
}

// Whole files of these families with what a sloppy writer leaves: a RIFF
// or FORM size larger than the file whose chunks all end within it, FLAC
// and Ogg files followed by bytes that are no frame and no page.
TEST(CutFiles, WholeFilesWithOddEndsAreNotCut)
{
    const struct
    {
        const char* file;
        std::string tail;  // appended
        bool growSize;     // the RIFF or FORM size counts 8 more bytes
    } cases[] = {
        {"wave/sox-s16-stereo-22050.wav", "", true},  {"wave/ffmpeg-tags-info-8000.wav", "", true},
        {"aiff/sox-s16-stereo-22050.aiff", "", true}, {"flac/frames-s16-mono-8000.flac", std::string(100, 'U'), false},
        {"ogg/oggenc-stereo-44100.ogg", "Og", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.file);
        std::string bytes = TestFiles::ReadFile(TestFiles::Data(c.file)) + c.tail;
        if (c.growSize)
        {
            const bool big = bytes.compare(0, 4, "FORM") == 0;
            uint32_t size = 0;
            for (int i = 0; i < 4; ++i)
                size |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[big ? 4 + i : 7 - i])) << (24 - 8 * i);
            size += 8;
            for (int i = 0; i < 4; ++i)
                bytes[big ? 4 + i : 7 - i] = static_cast<char>(size >> (24 - 8 * i));
        }
        const Read read = ReadCopy(bytes, bytes.size());
        EXPECT_TRUE(read.recognised);
        EXPECT_EQ("", read.integrity);
    }
}

namespace
{
uint8_t Crc8(const std::string& bytes)
{
    uint8_t crc = 0;
    for (unsigned char byte : bytes)
    {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit)
            crc = static_cast<uint8_t>(crc & 0x80 ? (crc << 1) ^ 0x07 : crc << 1);
    }
    return crc;
}

// A mono FLAC frame header at STREAMINFO's rate: the number in UTF-8-like
// coding (up to 16 bits here), the block size less one in 16 bits (code 7).
std::string FrameHeader(bool variable, uint32_t number, uint32_t blockSize)
{
    std::string h = {'\xFF', variable ? '\xF9' : '\xF8', '\x70', '\x00'};
    if (number < 0x80)
        h += static_cast<char>(number);
    else if (number < 0x800)
        h += {static_cast<char>(0xC0 | number >> 6), static_cast<char>(0x80 | (number & 0x3F))};
    else
        h += {static_cast<char>(0xE0 | number >> 12), static_cast<char>(0x80 | (number >> 6 & 0x3F)),
              static_cast<char>(0x80 | (number & 0x3F))};
    h += {static_cast<char>((blockSize - 1) >> 8), static_cast<char>((blockSize - 1) & 0xFF)};
    return h + static_cast<char>(Crc8(h));
}
}

// The last frame of a FLAC stream is the last header that the one before
// it leads to: a header-like run of bytes inside the last frame's data,
// with a CRC-8 that happens to match, is passed over.
TEST(CutFiles, FlacLastFrameHeaders)
{
    const std::string data(40, 'a');
    for (bool variable : {false, true})
    {
        SCOPED_TRACE(variable ? "variable blocks" : "fixed blocks");
        // Frames of 1000 samples, then a last one of 300; numbers count
        // frames (fixed) or samples (variable).
        const auto number = [variable](uint32_t frame) { return variable ? frame * 1000 : frame; };
        std::string bytes = data;
        for (uint32_t frame = 0; frame < 3; ++frame)
            bytes += FrameHeader(variable, number(frame), 1000) + data;
        const size_t lastAt = bytes.size();
        bytes += FrameHeader(variable, number(3), 300) + data + FrameHeader(variable, 60000, 1000) + data;

        FlacLastFrame last;
        ASSERT_TRUE(last.Find(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), 1, 8000));
        EXPECT_EQ(3000u, last.samplesBefore);
        EXPECT_EQ(3300u, last.samplesToEnd);
        EXPECT_EQ(1000u, last.blockSize);
        EXPECT_EQ(lastAt, last.offset);
        // Another channel count is another stream's; one header alone is
        // not believed.
        EXPECT_FALSE(last.Find(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), 2, 8000));
        const std::string one = data + FrameHeader(variable, number(5), 1000) + data;
        EXPECT_FALSE(last.Find(reinterpret_cast<const unsigned char*>(one.data()), one.size(), 1, 8000));
    }
}
