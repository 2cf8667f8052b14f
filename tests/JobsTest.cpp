// Several files in flight (-J): the reports are those of a serial walk in
// its order, Ctrl+C leaves only whole reports, and programs sharing one pipe
// never cut into one another's reports.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>
#include <wx/filename.h>

#include "app/FolderWalker.h"
#include "formats/CAnalyser.h"
#include "model/CMediaInfo.h"
#include "report/ReportWriter.h"
#include "tests/TestFiles.h"

namespace
{
const std::string Separator = "\n\n-----\n\n";

// The program started on a pipe: its pid and the pipe's read end.
struct Started
{
    pid_t pid;
    int out;
};

// Starts the program with args, its standard output on the write end of
// pipe (the same open description for every program started on it, as a
// shell gives the members of a pipeline), its standard error discarded.
pid_t StartOn(int pipeEnd, const std::vector<std::string>& args)
{
    const pid_t pid = fork();
    if (pid == 0)
    {
        const int null = open("/dev/null", O_WRONLY);
        if (dup2(pipeEnd, 1) < 0 || dup2(null, 2) < 0)
            _exit(127);
        // A hang fails the test rather than stopping the suite.
        alarm(60);
        TestFiles::ExecProgram(args, {"LC_ALL=C.UTF-8"});
    }
    return pid;
}

// Reads up to length bytes (all that comes until the end with length 0).
std::string ReadFrom(int fd, size_t length = 0)
{
    std::string got;
    char buffer[65536];
    while (length == 0 || got.size() < length)
    {
        const size_t want = length == 0 ? sizeof buffer : std::min(sizeof buffer, length - got.size());
        const ssize_t n = read(fd, buffer, want);
        if (n <= 0)
            break;
        got.append(buffer, static_cast<size_t>(n));
    }
    return got;
}

int ExitStatus(pid_t pid)
{
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

// What a serial walk gives, built here from the walker and the analyser
// chain, one file after another: the writer's output for the walk of each
// folder named (each real file of a walk once, under its first path).
std::string SerialWalk(const ReportWriter& writer, const std::vector<std::string>& folders)
{
    std::string out = writer.begin;
    bool first = true;
    for (const std::string& folder : folders)
    {
        std::set<std::pair<dev_t, ino_t>> seen;
        FolderWalker walker([&](int, const std::string&, const std::string& path) {
            struct stat status;
            if (stat(path.c_str(), &status) != 0 || !seen.insert(std::make_pair(status.st_dev, status.st_ino)).second)
                return;
            CAnalyser analyser;
            const bool recognised = analyser.AnalysePath(path);
            const std::unique_ptr<CMediaInfo> info(analyser.GetInfo());
            if (!recognised)
                return;
            out += writer.Record(wxFileName(FileNameEncoding::FromBytes(path.c_str())), *info, first);
            first = false;
        });
        walker.Run(folder, true);
    }
    return out + writer.end;
}

// A folder of copies of one MPEG audio fixture whose path is longer than
// a pipe's atomic write (4 KiB), so that each text report is too. Made
// through descriptors: no single call takes such a path.
std::string DeepFolderOfCopies(const std::string& dir, int copies)
{
    const std::string mp3 = TestFiles::ReadFile(TestFiles::Data("mp3/l3-mpeg25-8000-10s.mp3"));
    const std::string component(250, 'p');
    int folder = open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    std::string path = dir;
    for (int level = 0; level < 17; ++level)
    {
        mkdirat(folder, component.c_str(), 0755);
        const int next = openat(folder, component.c_str(), O_RDONLY | O_DIRECTORY);
        close(folder);
        folder = next;
        path += "/" + component;
    }
    for (int i = 0; i < copies; ++i)
    {
        const int file = openat(folder, ("copy" + std::to_string(i) + ".mp3").c_str(), O_WRONLY | O_CREAT, 0644);
        if (file >= 0 && write(file, mp3.data(), mp3.size()) == static_cast<ssize_t>(mp3.size()))
            close(file);
    }
    close(folder);
    return path;
}
}

// The fixtures (every family, files that fail and cut ones among them)
// beside a tree of links: links to folders (one of them twice), to files,
// hard links, a dangling link, cut copies and files that no format takes.
// Every writer gives, for every number of jobs, the bytes of a serial walk.
TEST(Jobs, ReportsAreThoseOfASerialWalkInItsOrder)
{
    const std::string dir = TestFiles::TempDir();
    const std::string tree = dir + "/tree";
    ASSERT_EQ(0, mkdir(tree.c_str(), 0755));
    ASSERT_EQ(0, symlink(TestFiles::Data("").c_str(), (tree + "/fixtures").c_str()));
    ASSERT_EQ(0, symlink(TestFiles::Data("matroska").c_str(), (tree + "/matroska-again").c_str()));
    ASSERT_EQ(0, mkdir((tree + "/odd").c_str(), 0755));
    const std::vector<std::string> sources = {"mp3/l3-vbr-stereo-id3v2.mp3", "iso/h264-aac.mp4",
                                              "flac/s16-stereo-44100.flac", "wave/sox-s16-stereo-22050.wav"};
    for (size_t i = 0; i < sources.size(); ++i)
    {
        const std::string bytes = TestFiles::ReadFile(TestFiles::Data(sources[i]));
        ASSERT_FALSE(bytes.empty()) << sources[i];
        const std::string name = tree + "/odd/" + std::to_string(i);
        TestFiles::WriteFile(name + "-half", bytes.substr(0, bytes.size() / 2));
        TestFiles::WriteFile(name + "-head", bytes.substr(0, 100));
        ASSERT_EQ(0, symlink(TestFiles::Data(sources[i]).c_str(), (name + "-link").c_str()));
        ASSERT_EQ(0, link((name + "-half").c_str(), (name + "-hard").c_str()));
    }
    TestFiles::WriteFile(tree + "/odd/empty", "");
    TestFiles::WriteFile(tree + "/odd/text", "nothing to see here");
    ASSERT_EQ(0, symlink("missing", (tree + "/odd/dangling").c_str()));

    const std::vector<std::string> folders = {tree, TestFiles::Data("mp3")};
    for (const char* option : {"", "-x", "-j"})
    {
        const ReportWriter& writer = option == std::string("-x")   ? ReportWriter::Xml()
                                     : option == std::string("-j") ? ReportWriter::Json()
                                                                   : ReportWriter::Text();
        const std::string serial = SerialWalk(writer, folders);
        ASSERT_GT(serial.size(), 40000u) << "the fixtures were reached";
        for (const char* jobs : {"1", "4", "64"})
        {
            SCOPED_TRACE(std::string(option) + " -J " + jobs);
            std::vector<std::string> args = {"-r", "-J", jobs};
            if (*option != '\0')
                args.push_back(option);
            args.insert(args.end(), folders.begin(), folders.end());
            const TestFiles::Run run = TestFiles::RunProgram(args, {"LC_ALL=C.UTF-8"});
            EXPECT_EQ(0, run.status);
            EXPECT_EQ("", run.err);
            EXPECT_TRUE(serial == run.out) << "the output differs from the serial walk's";
        }
    }
}

TEST(Jobs, ValueIsANumberFromOneToTheMost)
{
    const std::string dir = TestFiles::TempDir();
    const std::string file = dir + "/a.mp3";
    TestFiles::WriteFile(file, TestFiles::ReadFile(TestFiles::Data("mp3/l3-mpeg25-8000-10s.mp3")));
    // The number is not a path; -J, -J3 and --jobs=3 are, like other
    // option words.
    TestFiles::WriteFile(dir + "/3", TestFiles::ReadFile(file));
    const std::string one = TestFiles::RunProgram({file}).out;
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"-J", "3", file}, {"--jobs", "3", file}, {"-J3", file}, {"--jobs=3", file}, {file, "-J", "3"}})
    {
        const TestFiles::Run run = TestFiles::RunProgram(args, {"LC_ALL=C.UTF-8"}, dir);
        EXPECT_EQ(0, run.status) << args[0];
        EXPECT_EQ(one, run.out) << args[0];
    }
    const std::string refused = "vimetra : l'option -J attend un nombre de fichiers de 1 \xC3\xA0 256\n";
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"-J", "0", file}, {"-J", "257", file}, {"-J", "x", file}, {"-J"}, {"--jobs=-2", file}, {"-J", "+4"}})
    {
        const TestFiles::Run run = TestFiles::RunProgram(args, {"LC_ALL=C.UTF-8"}, dir);
        EXPECT_EQ(1, run.status) << args.back();
        EXPECT_EQ("", run.out) << args.back();
        EXPECT_EQ(refused, run.err) << args.back();
    }
}

// Ctrl+C while reports are going out: what was written is a run of whole
// reports, the first of the serial walk's, and the document is closed;
// the status is 130. The pipe is read only in part before the signal, so
// the program cannot have ended before it. (It may still write the rest
// before its signal thread runs, on a busy machine: then it ends with
// status 0 and the whole output, and the run is made again, up to five
// times; nothing depends on timing but how often it is made.)
TEST(Jobs, InterruptLeavesOnlyWholeReports)
{
    const std::string dir = TestFiles::TempDir();
    DeepFolderOfCopies(dir, 60);
    for (const char* option : {"-j", ""})
    {
        SCOPED_TRACE(option);
        const ReportWriter& writer = *option != '\0' ? ReportWriter::Json() : ReportWriter::Text();
        std::vector<std::string> args = {"-r", dir};
        if (*option != '\0')
            args.push_back(option);
        const TestFiles::Run whole = TestFiles::RunProgram(args, {"LC_ALL=C.UTF-8"});
        ASSERT_EQ(0, whole.status);
        ASSERT_GT(whole.out.size(), 250000u);
        // begin, the first reports of the whole output, end.
        const std::string body = whole.out.substr(0, whole.out.size() - writer.end.size());
        args.push_back("-J8");
        bool interrupted = false;
        for (int attempt = 0; attempt < 5 && !interrupted; ++attempt)
        {
            int ends[2];
            ASSERT_EQ(0, pipe(ends));
            const pid_t pid = StartOn(ends[1], args);
            close(ends[1]);
            std::string out = ReadFrom(ends[0], 6000);
            kill(pid, SIGINT);
            out += ReadFrom(ends[0]);
            close(ends[0]);
            const int status = ExitStatus(pid);
            if (status == 0)
            {
                EXPECT_TRUE(whole.out == out);
                continue;
            }
            interrupted = true;
            EXPECT_EQ(130, status);
            ASSERT_LT(out.size(), whole.out.size());
            ASSERT_GE(out.size(), writer.end.size());
            const std::string written = out.substr(0, out.size() - writer.end.size());
            EXPECT_EQ(writer.end, out.substr(written.size()));
            EXPECT_EQ(0u, body.find(written)) << "a prefix of the whole output";
            if (writer.separator.empty())
            {
                EXPECT_NO_THROW(nlohmann::json::parse(out));
                EXPECT_TRUE(written.size() == writer.begin.size() || body[written.size()] == ',');
            }
            else
            {
                ASSERT_GT(written.size(), Separator.size());
                EXPECT_EQ(Separator, written.substr(written.size() - Separator.size()));
            }
        }
        EXPECT_TRUE(interrupted) << "five runs ended before their signal was taken";
    }
}

// Four programs write long reports (over 4 KiB each) into one pipe, all
// through the same open description: every report comes out whole.
TEST(Jobs, ProgramsSharingAPipeKeepEachReportWhole)
{
    const std::string dir = TestFiles::TempDir();
    const std::string folder = DeepFolderOfCopies(dir, 50);
    const TestFiles::Run alone = TestFiles::RunProgram({"-r", dir}, {"LC_ALL=C.UTF-8"});
    const std::vector<std::string> expected = TestFiles::SplitReports(alone.out);
    ASSERT_EQ(50u, expected.size());
    ASSERT_GT(expected[0].size(), 4096u);

    int ends[2];
    ASSERT_EQ(0, pipe(ends));
    std::vector<pid_t> writers;
    for (int i = 0; i < 4; ++i)
        writers.push_back(StartOn(ends[1], {"-r", "-J", "4", dir}));
    close(ends[1]);
    const std::string out = ReadFrom(ends[0]);
    close(ends[0]);
    for (pid_t pid : writers)
        EXPECT_EQ(0, ExitStatus(pid));

    std::map<std::string, int> counts;
    for (const std::string& report : TestFiles::SplitReports(out))
        ++counts[report];
    std::map<std::string, int> wanted;
    for (const std::string& report : expected)
        wanted[report] = 4;
    size_t whole = 0;
    for (const auto& entry : counts)
        whole += wanted.count(entry.first) != 0 ? static_cast<size_t>(entry.second) : 0;
    EXPECT_EQ(200u, whole) << "reports cut into";
    EXPECT_TRUE(wanted == counts);
}

// On a terminal the reports are written under the terminal's lock too: the
// same bytes as into a file (the terminal raw, so that it passes line ends
// as they are).
TEST(Jobs, ReportsOnATerminal)
{
    const std::string dir = TestFiles::TempDir();
    DeepFolderOfCopies(dir, 8);
    const std::string expected = TestFiles::RunProgram({"-r", dir}, {"LC_ALL=C.UTF-8"}).out;
    ASSERT_EQ(8u, TestFiles::SplitReports(expected).size());
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(0, grantpt(master));
    ASSERT_EQ(0, unlockpt(master));
    const int terminal = open(ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(terminal, 0);
    termios mode;
    ASSERT_EQ(0, tcgetattr(terminal, &mode));
    cfmakeraw(&mode);
    ASSERT_EQ(0, tcsetattr(terminal, TCSANOW, &mode));
    const pid_t pid = StartOn(terminal, {"-r", "-J", "4", dir});
    close(terminal);
    // Read until the program has gone and the terminal has nothing left
    // (a read then fails with EIO).
    const std::string out = ReadFrom(master);
    EXPECT_EQ(0, ExitStatus(pid));
    close(master);
    EXPECT_TRUE(expected == out) << out.size() << " bytes of " << expected.size();
}
