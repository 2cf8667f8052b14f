#ifndef VIMETRA_TESTS_TESTFILES_H
#define VIMETRA_TESTS_TESTFILES_H

#include <memory>
#include <string>
#include <vector>

#include "app/FileNameEncoding.h"
#include "formats/FileHead.h"
#include "formats/ProbedFile.h"
#include "formats/io/BlockCache.h"
#include "formats/io/FileSource.h"
#include "model/CMediaInfo.h"

// Helpers shared by the tests: fixture paths, scratch files, running the
// analyser chain and the program.
namespace TestFiles
{
// What an analysis that reads only a file's head and its end reads: the
// probe's head with the block behind it, and the tail, in two requests.
constexpr uint64_t kHeadAndTailBytes = FileHead::kProbeLength + BlockCache::kBlockSize + BlockCache::kTailSize;

// Path of a committed fixture under tests/data.
std::string Data(const std::string& name);
std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);
// A copy of a committed fixture as dir/name; its path.
std::string CopyFixture(const std::string& fixture, const std::string& dir, const std::string& name);
// A fresh, empty scratch directory for one test. Every scratch directory
// of a test process is removed when the process ends.
std::string TempDir();

// A file of the given bytes in a scratch directory of its own; both go at
// the end of the scope.
struct ScratchFile
{
    ScratchFile(const std::string& name, const std::string& bytes);
    ~ScratchFile();
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;
    const std::string dir;
    const std::string path;
};

// What the analyser chain makes of a file of size bytes that holds head
// at its start and tail at its end, zeros between, without the disk: its
// record's summary and the bytes read, so that a test can tell what a huge
// file costs.
struct SparseRun
{
    std::string record;
    uint64_t bytesRead;
};
SparseRun AnalyseSparse(uint64_t size, const std::string& head, const std::string& tail);

// Runs the analyser chain on path; returns whether it recognised the file
// and leaves the record in info (owned by the caller).
bool Analyse(const std::string& path, CMediaInfo*& info);

// What one analyser makes of one file: whether its Open() claimed the file,
// whether its Analyse() succeeded, and the record's summary either way.
struct FormatRun
{
    bool opened;
    bool analysed;
    std::string record;
};
std::string Summary(const CMediaInfo& info);

// A file opened and probed as the analyser chain does it, for running one
// format on it: format.Claim(file.Head()), then format.Analyse(nullptr).
class OpenedFile
{
public:
    // A file that cannot be opened reads as an empty one.
    explicit OpenedFile(const std::string& path);
    bool IsOpen() const { return opened; }
    const FileHead& Head() const { return probed->Head(); }

private:
    bool opened;
    std::unique_ptr<ByteSource> source;
    std::unique_ptr<ProbedFile> probed;
};

// Runs format on the file at path as the analyser chain would, had it
// reached that format; setUp may adjust the format before it runs.
template <class Format>
FormatRun RunFormat(const std::string& path, void (*setUp)(Format&) = nullptr)
{
    CMediaInfo info;
    FormatRun run{false, false, ""};
    const OpenedFile file(path);
    if (file.IsOpen())
    {
        Format format(&info);
        if (setUp != nullptr)
            setUp(format);
        run.opened = format.Claim(file.Head());
        run.analysed = run.opened && format.Analyse(nullptr);
    }
    run.record = Summary(info);
    return run;
}

// Every field of a record on one line, then one line per audio track:
// "type=AVI Video duration=2 64x48 fps=25.000 codec=[...] video=63 subtitles=1"
// "audio=[MPEG-Layer3 (MP3) (0x0055)] 2ch 44100Hz 128kbps 2s"
std::string Summary(const CMediaInfo& info);

// A run of one format that keeps the whole record: its values and its
// integrity.
struct CheckedRun
{
    bool analysed = false;
    std::string record;
    std::unique_ptr<CMediaInfo> info;
};

template <class Format>
CheckedRun CheckFormat(const std::string& path)
{
    CheckedRun run;
    run.info.reset(new CMediaInfo);
    const OpenedFile file(path);
    Format format(run.info.get());
    run.analysed = file.IsOpen() && format.Claim(file.Head()) && format.Analyse(nullptr);
    run.record = Summary(*run.info);
    return run;
}

// Asserts values a file of fileBytes can hold: no duration longer than
// its bytes last at 32 bit/s, no audio bitrate over 1 Gbit/s.
void ExpectSane(const CMediaInfo& info, uint64_t fileBytes, const std::string& where);

// The text reports of one run, each with the separator that ends it (the
// last one may have none).
std::vector<std::string> SplitReports(std::string out);

// In a child process: the environment's settings ("NAME=value") put in
// place without a display, then the vimetra program run with args; never
// returns (status 127 when the program cannot be started).
[[noreturn]] void ExecProgram(const std::vector<std::string>& args, const std::vector<std::string>& env);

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
