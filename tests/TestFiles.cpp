/*
 * Gives the tests their files, runs the analyser chain on them and runs the program as a child
 * process. Scratch directories are made under a single root, which is created at first use and
 * deleted with the process's static objects. Analyse runs CAnalyser on a real file and
 * AnalyseSparse on one that exists only in memory, and Summary turns a record into text that can
 * be compared. RunProgram forks and ExecProgram replaces the child, while the parent waits for its
 * end before reading the captured output.
 */
#include "tests/TestFiles.h"

#include <ftw.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

#include <gtest/gtest.h>
#include <wx/filename.h>

#include "app/FileNameEncoding.h"
#include "formats/CAnalyser.h"
#include "formats/io/MemorySource.h"
#include "model/CMediaInfo.h"

namespace TestFiles
{
std::string Data(const std::string& name)
{
    return std::string(VIMETRA_TEST_DATA) + "/" + name;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

namespace
{
int RemoveEntry(const char* path, const struct stat*, int, struct FTW*)
{
    return std::remove(path);
}

// Every scratch folder of a test process lives under one root, removed with
// all it holds when the process ends, so a test run leaves nothing behind.
class ScratchRoot
{
public:
    ~ScratchRoot()
    {
        // An empty path means that no scratch folder was made. FTW_DEPTH visits what a folder
        // holds before the folder, as std::remove takes only empty ones; FTW_PHYS keeps the walk
        // from following links out of the root.
        if (!path.empty())
            nftw(path.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
    }

    const std::string& Path()
    {
        if (path.empty())
        {
            const char* base = std::getenv("TMPDIR");
            // mkdtemp writes the chosen name over the X's, so it needs a string it can change. On
            // failure path stays empty and the next call tries again.
            std::string pattern = std::string(base != nullptr ? base : "/tmp") + "/vimetra-test-XXXXXX";
            if (mkdtemp(&pattern[0]) != nullptr)
                path = pattern;
        }
        return path;
    }

private:
    std::string path;
};

ScratchRoot scratchRoot;
}

std::string TempDir()
{
    std::string pattern = scratchRoot.Path() + "/XXXXXX";
    char* made = mkdtemp(&pattern[0]);
    return made != nullptr ? std::string(made) : std::string();
}

ScratchFile::ScratchFile(const std::string& name, const std::string& bytes)
    : dir(TempDir()), path(dir + "/" + name)
{
    WriteFile(path, bytes);
}

ScratchFile::~ScratchFile()
{
    // The file goes first, because a folder can be removed only when it is empty.
    std::remove(path.c_str());
    std::remove(dir.c_str());
}

bool Analyse(const std::string& path, CMediaInfo*& info)
{
    CAnalyser analyser;
    const bool ok = analyser.AnalyseFile(wxFileName(FileNameEncoding::FromBytes(path.c_str())));
    // The record is handed over even when the file was not recognised, so the caller has to delete
    // it in both cases.
    info = analyser.GetInfo();
    return ok;
}

namespace
{
std::string Drain(int fd)
{
    std::string data;
    char buffer[65536];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0)
        data.append(buffer, static_cast<size_t>(n));
    return data;
}
}

Run RunProgram(const std::vector<std::string>& args, const std::vector<std::string>& env,
               const std::string& workingDir)
{
    // Output goes to temporary files so that a large report cannot block.
    std::string outName = scratchRoot.Path() + "/out-XXXXXX";
    std::string errName = scratchRoot.Path() + "/err-XXXXXX";
    const int outFd = mkstemp(&outName[0]);
    const int errFd = mkstemp(&errName[0]);
    const pid_t pid = fork();
    if (pid == 0)
    {
        dup2(outFd, 1);
        dup2(errFd, 2);
        if (!workingDir.empty() && chdir(workingDir.c_str()) != 0)
            _exit(127);
        ExecProgram(args, env);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    Run run;
    // A program ended by a signal has no exit status and is reported as -1.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // The child wrote through the same open files, so their shared offset stands at the end of the
    // output; without the rewind Drain would find nothing.
    lseek(outFd, 0, SEEK_SET);
    lseek(errFd, 0, SEEK_SET);
    run.out = Drain(outFd);
    run.err = Drain(errFd);
    close(outFd);
    close(errFd);
    unlink(outName.c_str());
    unlink(errName.c_str());
    return run;
}

std::string Summary(const CMediaInfo& info)
{
    char line[512];
    std::snprintf(line, sizeof line, "type=%s duration=%u %ux%u fps=%.3f codec=[%s] video=%u subtitles=%u",
                  info.GetType(), info.GetDuration(), info.GetWidth(), info.GetHeight(),
                  static_cast<double>(info.GetFrameRate()), info.GetVideoCodec(), info.GetVideoBitrate(),
                  info.GetSubtitleCount());
    std::string text = line;
    for (uint32_t i = 0; i < info.GetAudioTrackCount(); ++i)
    {
        std::snprintf(line, sizeof line, "\naudio=[%s] %uch %uHz %ukbps %us", info.GetAudioCodec(i),
                      info.GetAudioChannels(i), info.GetAudioSampleRate(i), info.GetAudioBitrate(i),
                      info.GetAudioDuration(i));
        text += line;
    }
    return text;
}
}

namespace
{
// The bytes of AnalyseSparse's file, counted as they are read.
class SparseSource : public ByteSource
{
public:
    SparseSource(uint64_t fileSize, const std::string& start, const std::string& end)
        : size(fileSize), head(start), tail(end)
    {
    }
    uint64_t Size() const override { return size; }
    size_t ReadAt(uint64_t offset, void* buffer, size_t length) override
    {
        if (offset >= size)
            return 0;
        const size_t count = static_cast<size_t>(std::min<uint64_t>(length, size - offset));
        unsigned char* out = static_cast<unsigned char*>(buffer);
        // With a size of 1000 and a tail of 128 bytes, the tail starts at 872. The tail must not
        // be longer than size, or the subtraction would wrap. Where head and tail overlap, the
        // head wins.
        const uint64_t tailStart = size - tail.size();
        for (size_t i = 0; i < count; ++i)
        {
            const uint64_t at = offset + i;
            if (at < head.size())
                out[i] = static_cast<unsigned char>(head[static_cast<size_t>(at)]);
            else if (at >= tailStart)
                out[i] = static_cast<unsigned char>(tail[static_cast<size_t>(at - tailStart)]);
            else
                out[i] = 0;
        }
        // Bytes asked for twice count twice: this measures reading, not coverage.
        bytesRead += count;
        return count;
    }
    uint64_t bytesRead = 0;

private:
    const uint64_t size;
    // Only references are kept, so the strings passed in must outlive the source.
    const std::string& head;
    const std::string& tail;
};
}

TestFiles::SparseRun TestFiles::AnalyseSparse(uint64_t size, const std::string& head, const std::string& tail)
{
    SparseSource source(size, head, tail);
    CAnalyser analyser;
    analyser.AnalyseSource(source);
    const std::unique_ptr<CMediaInfo> info(analyser.GetInfo());
    return SparseRun{Summary(*info), source.bytesRead};
}

TestFiles::OpenedFile::OpenedFile(const std::string& path) : opened(false), source(FileSource::Open(path))
{
    opened = source != nullptr;
    if (!opened)
        source.reset(new MemorySource(""));
    // probed is declared after source and so is destroyed first, while the source it was built on
    // still exists.
    probed.reset(new ProbedFile(*source));
}

void TestFiles::ExpectSane(const CMediaInfo& info, uint64_t fileBytes, const std::string& where)
{
    // 32 bit/s is 4 bytes a second, and the 1 allows for rounding: a file of 10 bytes may last 3
    // seconds.
    const uint64_t longest = fileBytes / 4 + 1;
    EXPECT_LE(info.GetDuration(), longest) << where;
    for (uint32_t i = 0; i < info.GetAudioTrackCount(); ++i)
    {
        EXPECT_LE(info.GetAudioDuration(i), longest) << where;
        EXPECT_LE(info.GetAudioBitrate(i), 1000000u) << where;
    }
}

std::vector<std::string> TestFiles::SplitReports(std::string out)
{
    const std::string separator = "\n\n-----\n\n";
    std::vector<std::string> reports;
    // Each report is cut from the front of out together with its separator, so the pieces joined
    // again give the whole text. A text that ends in a separator leaves no empty last report.
    for (size_t end; (end = out.find(separator)) != std::string::npos; out.erase(0, end + separator.size()))
        reports.push_back(out.substr(0, end + separator.size()));
    if (!out.empty())
        reports.push_back(out);
    return reports;
}

std::string TestFiles::CopyFixture(const std::string& fixture, const std::string& dir, const std::string& name)
{
    const std::string path = dir + "/" + name;
    WriteFile(path, ReadFile(Data(fixture)));
    return path;
}

void TestFiles::ExecProgram(const std::vector<std::string>& args, const std::vector<std::string>& env)
{
    // The command line must work without a display.
    unsetenv("DISPLAY");
    // putenv keeps the strings it is given: these live until the exec.
    std::vector<std::string> settings(env);
    for (std::string& setting : settings)
        putenv(&setting[0]);
    std::vector<std::string> copies(args);
    copies.insert(copies.begin(), VIMETRA_PROGRAM);
    std::vector<char*> argv;
    // The pointers are taken only after the insert above, which may move the strings.
    for (std::string& arg : copies)
        argv.push_back(&arg[0]);
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    // Reached only when execv fails. _exit skips the static destructors, which in a forked child
    // would remove the scratch root that the parent still uses.
    _exit(127);
}
