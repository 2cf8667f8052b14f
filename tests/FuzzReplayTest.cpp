// Every input the fuzzers kept (corpus and past crashes) and every fixture
// cut short, run through the analysers and both reports under the normal
// build: no crash, no leak, no undefined behaviour, XML that parses.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "TestFiles.h"
#include "fuzz/FuzzInput.h"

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

const char* const Targets[] = {"chain", "avi", "ogm", "mp3"};
}

TEST(FuzzReplay, KeptInputsRunClean)
{
    size_t count = 0;
    for (const char* name : Targets)
    {
        FuzzInput::Target target;
        ASSERT_TRUE(FuzzInput::TargetFromName(name, target));
        for (const char* kind : {"corpus", "regressions"})
        {
            for (const std::string& file : FilesUnder(std::string(VIMETRA_FUZZ_DIR) + "/" + kind + "/" + name))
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
            const std::string problem = FuzzInput::Run(FuzzInput::Chain,
                                                       reinterpret_cast<const uint8_t*>(bytes.data()), n);
            ASSERT_EQ("", problem) << fixture << " cut at " << n;
        }
    }
}
