// Every input the fuzzers kept (corpus and past crashes) and every fixture
// cut short, run through the analysers and both reports under the normal
// build: no crash, no leak, no undefined behaviour, XML that parses.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

#include <wx/filename.h>

#include "tests/TestFiles.h"
#include "fuzz/FuzzInput.h"
#include "model/CMediaInfo.h"
#include "report/XmlReport.h"

namespace
{
std::vector<std::string> FilesUnder(const std::string& dir)
{
    std::vector<std::string> files;
    DIR* d = opendir(dir.c_str());
    if (d == nullptr)
        return files;
    while (dirent* e = readdir(d))
    {
        const std::string path = dir + "/" + e->d_name;
        struct stat s;
        if (e->d_name[0] == '.' || stat(path.c_str(), &s) != 0)
            continue;
        if (S_ISDIR(s.st_mode))
        {
            const std::vector<std::string> inner = FilesUnder(path);
            files.insert(files.end(), inner.begin(), inner.end());
        }
        else
        {
            files.push_back(path);
        }
    }
    closedir(d);
    return files;
}

}

TEST(FuzzReplay, KeptInputsRunClean)
{
    size_t count = 0;
    for (const std::string& target : FuzzInput::Targets())
    {
        for (const char* kind : {"corpus", "regressions"})
        {
            for (const std::string& file : FilesUnder(std::string(VIMETRA_FUZZ_DIR) + "/" + kind + "/" + target))
            {
                EXPECT_EQ("", FuzzInput::RunFile(target, file)) << file;
                ++count;
            }
        }
    }
    RecordProperty("inputs", static_cast<int>(count));
}

TEST(FuzzReplay, EveryFixtureCutShort)
{
    // Every length up to 600 bytes (the headers), then a spread to the end.
    const std::string dir = TestFiles::TempDir();
    for (const std::string& fixture : FilesUnder(VIMETRA_TEST_DATA))
    {
        if (fixture.size() > 3 && fixture.compare(fixture.size() - 3, 3, ".sh") == 0)
            continue;
        const std::string bytes = TestFiles::ReadFile(fixture);
        std::vector<size_t> lengths;
        for (size_t n = 0; n < bytes.size() && n <= 600; ++n)
            lengths.push_back(n);
        for (size_t n = 601; n < bytes.size(); n += 1 + bytes.size() / 64)
            lengths.push_back(n);
        for (size_t n : lengths)
        {
            const std::string problem = FuzzInput::Run("chain",
                                                       reinterpret_cast<const uint8_t*>(bytes.data()), n);
            ASSERT_EQ("", problem) << fixture << " cut at " << n;
        }
    }
}

namespace
{
struct CutResult
{
    bool recognised;
    std::string xml;  // the XML report, under one fixed name
    std::unique_ptr<CMediaInfo> info;
};

CutResult AnalyseCut(const std::string& bytes, size_t length, const std::string& path)
{
    TestFiles::WriteFile(path, bytes.substr(0, length));
    CMediaInfo* raw = nullptr;
    CutResult result;
    result.recognised = TestFiles::Analyse(path, raw);
    result.info.reset(raw);
    result.xml = XmlReport(wxFileName(path), *raw);
    return result;
}
}

TEST(FuzzReplay, CutFilesGiveWhatTheFormatsSay)
{
    const std::string path = TestFiles::TempDir() + "/cut.bin";

    // AVI: only headers count, so any cut behind the movi list's type gives
    // the same values as the whole file, the report saying that the file is
    // cut; a cut before it keeps what the headers say, without the video
    // bitrate that the movi size gives; a cut inside the headers is no AVI.
    for (const char* name : {"avi/xvid-mp3.avi", "avi/huffyuv-2audio.avi"})
    {
        const std::string bytes = TestFiles::ReadFile(TestFiles::Data(name));
        const size_t movi = bytes.find("movi");
        ASSERT_NE(std::string::npos, movi) << name;
        const CutResult whole = AnalyseCut(bytes, bytes.size(), path);
        ASSERT_STREQ("AVI Video", whole.info->GetType());
        EXPECT_TRUE(whole.info->GetIntegrity().IsWhole()) << name;
        for (size_t n : {movi + 4, movi + 5, movi + 1000, bytes.size() - 1})
        {
            const CutResult cut = AnalyseCut(bytes, n, path);
            EXPECT_TRUE(cut.info->GetIntegrity().IsCut()) << name << " cut at " << n;
            std::string xml = cut.xml;
            const size_t line = xml.find("\t<integrite>fichier tronqu");
            ASSERT_NE(std::string::npos, line) << name << " cut at " << n;
            xml.erase(line, xml.find("\r\n", line) + 2 - line);
            EXPECT_EQ(whole.xml, xml) << name << " cut at " << n;
        }
        const CutResult beforeMovi = AnalyseCut(bytes, movi + 3, path);
        ASSERT_TRUE(beforeMovi.recognised) << name;
        EXPECT_EQ(0u, beforeMovi.info->GetVideoBitrate()) << name;
        beforeMovi.info->SetVideoBitrate(whole.info->GetVideoBitrate());
        EXPECT_EQ(TestFiles::Summary(*whole.info), TestFiles::Summary(*beforeMovi.info)) << name;
        for (size_t n : {size_t(27), size_t(100)})
            EXPECT_FALSE(AnalyseCut(bytes, n, path).recognised) << name << " cut at " << n;
    }

    // Ogg: a cut file is still Ogg, and no duration can exceed the whole
    // file's (granule positions only grow along a stream).
    for (const char* name : {"ogg/ogm-video-mp3-ac3-text.ogm", "ogg/oggenc-stereo-44100.ogg"})
    {
        const std::string bytes = TestFiles::ReadFile(TestFiles::Data(name));
        const CutResult whole = AnalyseCut(bytes, bytes.size(), path);
        for (size_t n = 4; n < bytes.size(); n += 1 + bytes.size() / 40)
        {
            const CutResult cut = AnalyseCut(bytes, n, path);
            ASSERT_TRUE(cut.recognised) << name << " cut at " << n;
            EXPECT_LE(cut.info->GetDuration(), whole.info->GetDuration()) << name << " cut at " << n;
            EXPECT_LE(cut.info->GetAudioTrackCount(), whole.info->GetAudioTrackCount());
            for (uint32_t t = 0; t < cut.info->GetAudioTrackCount(); ++t)
                EXPECT_LE(cut.info->GetAudioDuration(t), whole.info->GetAudioDuration(t)) << name << " cut at " << n;
        }
    }

    // Constant-bitrate MPEG audio: the duration follows the cut length. The
    // first frame of this 8 kbit/s mono MPEG-2.5 file is at 0, and its
    // frames are 72 bytes long: one frame alone is still a stream, a frame
    // and the start of the next one are not.
    const std::string mp3 = TestFiles::ReadFile(TestFiles::Data("mp3/l3-mpeg25-8000-10s.mp3"));
    for (size_t n : {size_t(72), size_t(128), size_t(999), size_t(1000), size_t(5017), size_t(9999), mp3.size()})
    {
        const CutResult cut = AnalyseCut(mp3, n, path);
        ASSERT_TRUE(cut.recognised) << n;
        EXPECT_EQ(n * 8 / 8000, cut.info->GetAudioDuration(0)) << "cut at " << n;
    }
    EXPECT_FALSE(AnalyseCut(mp3, 71, path).recognised);
    EXPECT_FALSE(AnalyseCut(mp3, 75, path).recognised);
}
