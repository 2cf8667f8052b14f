#ifndef VIMETRA_TESTS_TESTFILES_H
#define VIMETRA_TESTS_TESTFILES_H

#include <string>
#include <vector>

class CMediaInfo;

// Helpers shared by the tests: fixture paths, scratch files, running the
// analyser chain and the program.
namespace TestFiles
{
// Path of a committed fixture under tests/data.
std::string Data(const std::string& name);
std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);
// A fresh, empty scratch directory for one test.
std::string TempDir();

// Runs the analyser chain on path; returns whether it recognised the file
// and leaves the record in info (owned by the caller).
bool Analyse(const std::string& path, CMediaInfo*& info);

// Every field of a record on one line, then one line per audio track:
// "type=AVI Video duration=2 64x48 fps=25.000 codec=[...] video=63 subtitles=1"
// "audio=[MPEG-Layer3 (MP3) (0x0055)] 2ch 44100Hz 128kbps 2s"
std::string Summary(const CMediaInfo& info);

struct Run
{
    int status;
    std::string out;
    std::string err;
};
// Runs the vimetra program with args (bytes), extra environment settings
// ("NAME=value"), in the given working directory.
Run RunProgram(const std::vector<std::string>& args, const std::vector<std::string>& env = {},
               const std::string& workingDir = "");
}

#endif
