// The command-line face as a user runs it: the real program, no display,
// whole standard output compared.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <wx/filename.h>

#include "app/FolderWalker.h"
#include "report/ReportWriter.h"
#include "tests/TestFiles.h"
#include "tests/XmlCheck.h"

namespace
{
// The usage text as a UTF-8 locale writes it.
const std::string Usage = "Utilisation :\n"
                          "%s [[options] fichier(s)]\n\n"
                          "Options :\n"
                          "    -h    --help      Affiche ce message d'aide\n"
                          "    -x    --xml       Sortie au format XML au lieu de TXT\n"
                          "    -j    --json      Sortie au format JSON au lieu de TXT\n"
                          "    -t    --tags      Ajoute les tags, la langue et le titre des pistes\n"
                          "    -r                Mode r\xC3\xA9" "cursif\n"
                          "    -J N  --jobs N    Analyse N fichiers \xC3\xA0 la fois (par d\xC3\xA9" "faut 16 sur un\n"
                          "                      partage r\xC3\xA9seau ou par HTTP, un par processeur sur un\n"
                          "                      disque local)\n\n";
const std::string Prolog = "<?xml version=\"1.0\"?>\n<vimetra>\n";
const std::string Close = "</vimetra>\n";
const std::string Separator = "\n\n-----\n\n";

std::string UsageFor(const std::string& program)
{
    std::string text = Usage;
    text.replace(text.find("%s"), 2, program);
    return text;
}

// A copy of an MPEG audio fixture, and its text report body after the path.
std::string CopyMp3(const std::string& dir, const std::string& name)
{
    const std::string path = dir + "/" + name;
    TestFiles::WriteFile(path, TestFiles::ReadFile(TestFiles::Data("mp3/l3-mpeg25-8000-10s.mp3")));
    return path;
}

std::string TextReportOf(const std::string& path)
{
    return "Fichier : " + path +
           "\r\n"
           "Type : MPEG Audio\r\n"
           "\r\n"
           "Il n'y a pas de vid\xC3\xA9o dans ce fichier.\r\n"
           "\r\n"
           "Audio : \r\n"
           "- Piste 1 : \r\n"
           "\tDur\xC3\xA9" "e : 0 h 0 min 10 s\r\n"
           "\tNombre de canaux : 1\r\n"
           "\tFr\xC3\xA9quence : 8000 Hz\r\n"
           "\tCodec audio : MPEG2 Layer 3\r\n"
           "\tBitrate : 8 kbits/s\r\n"
           "\r\n"
           "Nombre de pistes sous-titres : 0" +
           Separator;
}

std::string XmlReportOf(const std::string& nom)
{
    return "<fichier>\r\n"
           "\t<nom>" + nom + "</nom>\r\n"
           "\t<type>MPEG Audio</type>\r\n"
           "\t<audio>\r\n"
           "\t\t<duree>0 h 0 min 10 s</duree>\r\n"
           "\t\t<canaux>1</canaux>\r\n"
           "\t\t<frequence>8000 Hz</frequence>\r\n"
           "\t\t<codec>MPEG2 Layer 3</codec>\r\n"
           "\t\t<bitrate>8 kbits/s</bitrate>\r\n"
           "\t</audio>\r\n"
           "\t<sous-titres>0</sous-titres>\r\n"
           "</fichier>\r\n";
}

const std::vector<std::string> Utf8 = {"LC_ALL=C.UTF-8"};

// The program under conditions that RunProgram does not set: standard
// output on /dev/full or closed, a low open-file limit. A run that has not
// ended after `seconds` is killed (SIGALRM survives exec), so that a hang
// fails the test instead of stopping the suite.
enum class Output
{
    Captured,
    Full,
    Closed
};

struct Limits
{
    Output output = Output::Captured;
    rlim_t openFiles = 0;  // 0: unchanged
    unsigned seconds = 30;
};

TestFiles::Run RunLimited(const std::vector<std::string>& args, const Limits& limits,
                          const std::vector<std::string>& env = Utf8)
{
    const std::string dir = TestFiles::TempDir();
    const std::string outName = dir + "/out";
    const std::string errName = dir + "/err";
    const pid_t pid = fork();
    if (pid == 0)
    {
        const int out = limits.output == Output::Full ? open("/dev/full", O_WRONLY)
                                                      : open(outName.c_str(), O_WRONLY | O_CREAT, 0600);
        const int err = open(errName.c_str(), O_WRONLY | O_CREAT, 0600);
        if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0)
            _exit(127);
        close(out);
        close(err);
        if (limits.output == Output::Closed)
            close(1);
        if (limits.openFiles != 0)
        {
            const rlimit limit = {limits.openFiles, limits.openFiles};
            if (setrlimit(RLIMIT_NOFILE, &limit) != 0)
                _exit(127);
        }
        alarm(limits.seconds);
        TestFiles::ExecProgram(args, env);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    TestFiles::Run run;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    run.out = TestFiles::ReadFile(outName);
    run.err = TestFiles::ReadFile(errName);
    return run;
}

std::vector<std::string> SortedReports(const std::string& out)
{
    std::vector<std::string> reports = TestFiles::SplitReports(out);
    std::sort(reports.begin(), reports.end());
    return reports;
}

std::vector<std::string> SortedReportsOf(std::vector<std::string> paths)
{
    std::vector<std::string> reports;
    for (const std::string& path : paths)
        reports.push_back(TextReportOf(path));
    std::sort(reports.begin(), reports.end());
    return reports;
}
}

TEST(CommandLine, HelpAnywhereGivesOnlyTheUsage)
{
    const std::string dir = TestFiles::TempDir();
    const std::string file = CopyMp3(dir, "a.mp3");
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"-h"}, {"--help"}, {file, "-x", "-h"}, {"-r", dir, "--help", file}})
    {
        const TestFiles::Run run = TestFiles::RunProgram(args, Utf8);
        EXPECT_EQ(0, run.status);
        EXPECT_EQ("", run.out);
        EXPECT_EQ(UsageFor(VIMETRA_PROGRAM), run.err);
    }
}

TEST(CommandLine, OptionsAlone)
{
    TestFiles::Run run = TestFiles::RunProgram({"-x"});
    EXPECT_EQ(0, run.status);
    EXPECT_EQ(Prolog + Close, run.out);
    run = TestFiles::RunProgram({"--xml", "-x"});
    EXPECT_EQ(Prolog + Close, run.out);
    run = TestFiles::RunProgram({"-r"});
    EXPECT_EQ(0, run.status);
    EXPECT_EQ("", run.out);
    EXPECT_EQ("", run.err);
    // Upper case and combined letters are not options but paths.
    run = TestFiles::RunProgram({"-X", "-rx", "-H"});
    EXPECT_EQ(0, run.status);
    EXPECT_EQ("", run.out + run.err);
}

TEST(CommandLine, FilesInTextAndXml)
{
    const std::string dir = TestFiles::TempDir();
    const std::string file = CopyMp3(dir, "a.mp3");
    TestFiles::WriteFile(dir + "/empty.mp3", "");
    TestFiles::WriteFile(dir + "/notes.txt", "nothing to see here");

    // The same file twice is reported twice; unrecognised and missing
    // files give nothing, not even a separator.
    TestFiles::Run run = TestFiles::RunProgram(
        {file, dir + "/empty.mp3", dir + "/notes.txt", dir + "/missing.mp3", file}, Utf8);
    EXPECT_EQ(0, run.status);
    EXPECT_EQ(TextReportOf(file) + TextReportOf(file), run.out);
    EXPECT_EQ("", run.err);

    run = TestFiles::RunProgram({"-x", file, dir + "/notes.txt"}, Utf8);
    EXPECT_EQ(Prolog + XmlReportOf(file) + Close, run.out);
    EXPECT_EQ("", XmlError(run.out));
}

// The window saves a writer's document of one file: the program's output
// for that file, less the text separator that only leads to a next report.
TEST(CommandLine, OneFileDocumentOfEachWriterIsTheProgramsOutput)
{
    const std::string dir = TestFiles::TempDir();
    const std::string file = CopyMp3(dir, "caf\xC3\xA9 & th\xC3\xA9.mp3");
    CMediaInfo* raw = nullptr;
    ASSERT_TRUE(TestFiles::Analyse(file, raw));
    const std::unique_ptr<CMediaInfo> info(raw);
    const wxFileName name(FileNameEncoding::FromBytes(file.c_str()));
    // The program's labels follow LC_CTYPE; this process runs in "C", where
    // they are UTF-8 as in C.UTF-8.
    const std::string text = TestFiles::RunProgram({file}, Utf8).out;
    const std::string xml = TestFiles::RunProgram({"-x", file}, Utf8).out;
    EXPECT_EQ(TextReportOf(file), text);
    EXPECT_EQ(text, ReportWriter::Text().Document(name, *info) + "\n\n-----\n\n");
    EXPECT_EQ(Prolog + XmlReportOf(dir + "/caf\xC3\xA9 &amp; th\xC3\xA9.mp3") + Close, xml);
    EXPECT_EQ(xml, ReportWriter::Xml().Document(name, *info));
}

TEST(CommandLine, RelativePathsAreReportedAbsolute)
{
    const std::string dir = TestFiles::TempDir();
    mkdir((dir + "/sub").c_str(), 0755);
    const std::string file = CopyMp3(dir, "a.mp3");
    const TestFiles::Run run = TestFiles::RunProgram({"./sub/../a.mp3"}, Utf8, dir + "/sub");
    EXPECT_EQ("", run.out);  // sub/sub/../a.mp3 does not exist
    const TestFiles::Run fromDir = TestFiles::RunProgram({"./sub/.././a.mp3"}, Utf8, dir);
    EXPECT_EQ(TextReportOf(file), fromDir.out);
}

TEST(CommandLine, OptionWordIsAlsoAPath)
{
    const std::string dir = TestFiles::TempDir();
    const std::string file = CopyMp3(dir, "-r");
    const TestFiles::Run run = TestFiles::RunProgram({"-r"}, Utf8, dir);
    EXPECT_EQ(TextReportOf(file), run.out);
}

TEST(CommandLine, DirectoriesNeedRecursion)
{
    const std::string dir = TestFiles::TempDir();
    mkdir((dir + "/sub").c_str(), 0755);
    mkdir((dir + "/sub/deeper").c_str(), 0755);
    mkdir((dir + "/.hidden").c_str(), 0755);
    const std::vector<std::string> files = {CopyMp3(dir, "a.mp3"), CopyMp3(dir + "/sub", "b.mp3"),
                                            CopyMp3(dir + "/sub/deeper", "c.mp3"),
                                            CopyMp3(dir + "/.hidden", ".d.mp3")};
    TestFiles::WriteFile(dir + "/sub/readme.txt", "text");

    EXPECT_EQ("", TestFiles::RunProgram({dir}, Utf8).out);
    EXPECT_EQ(Prolog + Close, TestFiles::RunProgram({"-x", dir}, Utf8).out);

    // Every recognised file below, hidden ones included, each once, in the
    // order of a depth-first walk: a directory's reports stay together.
    const TestFiles::Run run = TestFiles::RunProgram({"-r", dir}, Utf8);
    EXPECT_EQ(0, run.status);
    std::vector<std::string> reports;
    std::string out = run.out;
    for (size_t end; (end = out.find(Separator)) != std::string::npos; out.erase(0, end + Separator.size()))
        reports.push_back(out.substr(0, end + Separator.size()));
    EXPECT_EQ("", out);
    std::vector<std::string> expected;
    for (const std::string& f : files)
        expected.push_back(TextReportOf(f));
    std::vector<std::string> sorted = reports;
    std::sort(sorted.begin(), sorted.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, sorted);
    const auto at = [&](const std::string& f) {
        return std::find(reports.begin(), reports.end(), TextReportOf(f)) - reports.begin();
    };
    EXPECT_EQ(1, std::abs(at(files[1]) - at(files[2])));  // sub/ and sub/deeper/ are adjacent
}

TEST(CommandLine, SymlinkLoopIsNotWalkedForever)
{
    const std::string dir = TestFiles::TempDir();
    mkdir((dir + "/sub").c_str(), 0755);
    const std::string file = CopyMp3(dir + "/sub", "a.mp3");
    ASSERT_EQ(0, symlink("..", (dir + "/sub/up").c_str()));
    ASSERT_EQ(0, symlink(".", (dir + "/sub/self").c_str()));
    const TestFiles::Run run = TestFiles::RunProgram({"-r", dir}, Utf8);
    EXPECT_EQ(0, run.status);
    EXPECT_EQ(TextReportOf(file), run.out);
}

TEST(CommandLine, RootDirectoryIsNotWalked)
{
    const TestFiles::Run run = TestFiles::RunProgram({"-r", "/"}, Utf8);
    EXPECT_EQ(0, run.status);
    EXPECT_EQ("", run.out);
}

TEST(CommandLine, NonAsciiNamesInEveryLocale)
{
    const std::string dir = TestFiles::TempDir();
    const std::string utf8Dir = dir + "/caf\xC3\xA9";
    mkdir(utf8Dir.c_str(), 0755);
    const std::string utf8Name = CopyMp3(utf8Dir, "\xC3\xA9t\xC3\xA9.mp3");
    const std::string latin1Name = CopyMp3(utf8Dir, "\xE9t\xE9.mp3");
    for (const char* locale : {"LC_ALL=C", "LC_ALL=C.UTF-8"})
    {
        SCOPED_TRACE(locale);
        for (const std::string& name : {utf8Name, latin1Name})
        {
            // Named on the command line: the path comes back byte for byte.
            const TestFiles::Run run = TestFiles::RunProgram({name}, {locale});
            EXPECT_EQ(0u, run.out.find("Fichier : " + name + "\r\n"));
            EXPECT_NE(std::string::npos, run.out.find("0 h 0 min 10 s"));
        }
        // Found by the walk, as XML: well-formed UTF-8, the Latin-1 byte
        // shown as the ISO 8859-1 letter it stands for.
        const TestFiles::Run run = TestFiles::RunProgram({"-r", "-x", dir}, {locale});
        EXPECT_EQ("", XmlError(run.out));
        EXPECT_NE(std::string::npos, run.out.find(XmlReportOf(utf8Name)));
        EXPECT_NE(std::string::npos, run.out.find(XmlReportOf(utf8Dir + "/\xC3\xA9t\xC3\xA9.mp3")));
        size_t fichiers = 0;
        for (size_t p = 0; (p = run.out.find("<fichier>", p)) != std::string::npos; ++p)
            ++fichiers;
        EXPECT_EQ(2u, fichiers);
    }
}

TEST(CommandLine, UnreadableAndVanishingPathsAreSkipped)
{
    const std::string dir = TestFiles::TempDir();
    const std::string file = CopyMp3(dir, "a.mp3");
    // A dangling link stands for a file that vanished after the listing.
    ASSERT_EQ(0, symlink((dir + "/gone.mp3").c_str(), (dir + "/dangling.mp3").c_str()));
    const TestFiles::Run run = TestFiles::RunProgram({"-r", dir, dir + "/dangling.mp3"}, Utf8);
    EXPECT_EQ(0, run.status);
    EXPECT_EQ(TextReportOf(file), run.out);
    EXPECT_EQ("", run.err);
}

TEST(CommandLine, DoesNotLoadTheGuiLibraries)
{
    // The dynamic loader lists what the program needs at start: the window
    // and GTK come from a module that only a start without arguments opens.
    const TestFiles::Run run = TestFiles::RunProgram({"-x"}, {"LD_TRACE_LOADED_OBJECTS=1"});
    EXPECT_NE(std::string::npos, run.out.find("libwx_baseu"));
    EXPECT_EQ(std::string::npos, run.out.find("libgtk"));
    EXPECT_EQ(std::string::npos, run.out.find("wx_gtk"));
}

TEST(CommandLine, FifoSocketAndTerminalNeverBlockTheWalk)
{
    const std::string dir = TestFiles::TempDir();
    mkdir((dir + "/.cache").c_str(), 0755);
    const std::vector<std::string> files = {CopyMp3(dir, "a.mp3"), CopyMp3(dir + "/.cache", "b.mp3"),
                                            CopyMp3(dir, "z.mp3")};
    std::vector<std::string> others;

    const std::string fifo = dir + "/.cache/ipc.pipe";
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
    others.push_back(fifo);

    const std::string socketPath = dir + "/sock";
    const int listening = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, socketPath.c_str());
    ASSERT_EQ(0, bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address));
    ASSERT_EQ(0, listen(listening, 1));
    others.push_back(socketPath);

    // A terminal that nobody types on: reading it would wait for ever. The
    // walk meets it through a link, and as a device node where the system
    // lets us make one.
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(0, grantpt(master));
    ASSERT_EQ(0, unlockpt(master));
    const std::string terminal = ptsname(master);
    ASSERT_EQ(0, symlink(terminal.c_str(), (dir + "/tty.mp3").c_str()));
    others.push_back(dir + "/tty.mp3");
    struct stat status;
    ASSERT_EQ(0, stat(terminal.c_str(), &status));
    if (mknod((dir + "/.cache/pts").c_str(), S_IFCHR | 0600, status.st_rdev) == 0)
        others.push_back(dir + "/.cache/pts");

    Limits limits;
    limits.seconds = 20;
    const auto start = std::chrono::steady_clock::now();
    TestFiles::Run run = RunLimited({"-r", dir}, limits);
    EXPECT_EQ(0, run.status);
    EXPECT_EQ(SortedReportsOf(files), SortedReports(run.out));

    // Named directly, between two files.
    std::vector<std::string> args = {files[0]};
    args.insert(args.end(), others.begin(), others.end());
    args.push_back(files[2]);
    run = RunLimited(args, limits);
    EXPECT_EQ(0, run.status);
    EXPECT_EQ(TextReportOf(files[0]) + TextReportOf(files[2]), run.out);
    EXPECT_EQ("", run.err);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));

    close(master);
    close(listening);
}

TEST(CommandLine, OutputThatCannotBeWrittenEndsWithStatusOne)
{
    const std::string dir = TestFiles::TempDir();
    const std::string file = CopyMp3(dir, "a.mp3");
    const std::string full = "vimetra : \xC3\xA9" "criture impossible sur la sortie standard "
                             "(plus de place sur le p\xC3\xA9riph\xC3\xA9rique)\n";
    const std::string closed = "vimetra : \xC3\xA9" "criture impossible sur la sortie standard "
                               "(la sortie standard est ferm\xC3\xA9" "e)\n";
    const struct
    {
        Output output;
        std::vector<std::string> args;
        const std::string& message;
    } cases[] = {
        {Output::Full, {file}, full},
        {Output::Full, {"-x"}, full},
        {Output::Full, {"-r", "-x", dir, file}, full},
        {Output::Closed, {file, file}, closed},
        {Output::Closed, {"-r", dir}, closed},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.args.back());
        Limits limits;
        limits.output = c.output;
        const TestFiles::Run run = RunLimited(c.args, limits);
        EXPECT_EQ(1, run.status);
        EXPECT_EQ(c.message, run.err);
    }

    // Nothing to write, nothing lost.
    Limits limits;
    limits.output = Output::Closed;
    const TestFiles::Run run = RunLimited({dir + "/missing.mp3"}, limits);
    EXPECT_EQ(0, run.status);
    EXPECT_EQ("", run.err);
}

TEST(CommandLine, DeepTreeWithinASmallOpenFileLimit)
{
    const std::string dir = TestFiles::TempDir();
    std::string deepest = dir;
    for (int level = 0; level < 40; ++level)
    {
        deepest += "/" + std::to_string(level);
        ASSERT_EQ(0, mkdir(deepest.c_str(), 0755));
    }
    const std::vector<std::string> files = {CopyMp3(dir, "top.mp3"), CopyMp3(deepest, "bottom.mp3")};
    Limits limits;
    limits.openFiles = 32;
    const TestFiles::Run run = RunLimited({"-r", dir}, limits);
    EXPECT_EQ(0, run.status);
    EXPECT_EQ(SortedReportsOf(files), SortedReports(run.out));
}

TEST(CommandLine, PathsLongerThanPathMaxAreReportedWhole)
{
    // Twenty folders with 250-byte names: about 5,000 bytes of path, which
    // no single system call takes. Made and removed through descriptors.
    const std::string dir = TestFiles::TempDir();
    const std::string mp3 = TestFiles::ReadFile(TestFiles::Data("mp3/l3-mpeg25-8000-10s.mp3"));
    const std::string component(250, 'd');
    std::vector<int> folders = {open(dir.c_str(), O_RDONLY | O_DIRECTORY)};
    std::string path = dir;
    for (int level = 0; level < 20; ++level)
    {
        ASSERT_EQ(0, mkdirat(folders.back(), component.c_str(), 0755));
        folders.push_back(openat(folders.back(), component.c_str(), O_RDONLY | O_DIRECTORY));
        ASSERT_GE(folders.back(), 0);
        path += "/" + component;
    }
    ASSERT_GT(path.size(), static_cast<size_t>(PATH_MAX));
    const int file = openat(folders.back(), "deep.mp3", O_WRONLY | O_CREAT, 0644);
    ASSERT_EQ(static_cast<ssize_t>(mp3.size()), write(file, mp3.data(), mp3.size()));
    close(file);

    const TestFiles::Run run = TestFiles::RunProgram({"-r", dir}, Utf8);
    EXPECT_EQ(0, run.status);
    EXPECT_EQ(TextReportOf(path + "/deep.mp3"), run.out);

    unlinkat(folders.back(), "deep.mp3", 0);
    for (size_t level = folders.size() - 1; level > 0; --level)
    {
        close(folders[level]);
        unlinkat(folders[level - 1], component.c_str(), AT_REMOVEDIR);
    }
    close(folders[0]);
}

TEST(CommandLine, EachFolderIsEnteredOnceWhateverLinksLeadToIt)
{
    // Twenty folders, each with a file and two links to the next: 2^19
    // paths lead to the last one.
    const std::string dir = TestFiles::TempDir();
    std::vector<std::string> files;
    std::string path = dir + "/L0";
    for (int level = 0; level < 20; ++level)
    {
        const std::string folder = dir + "/L" + std::to_string(level);
        ASSERT_EQ(0, mkdir(folder.c_str(), 0755));
        const std::string next = "../L" + std::to_string(level + 1);
        if (level < 19)
        {
            ASSERT_EQ(0, symlink(next.c_str(), (folder + "/a").c_str()));
            ASSERT_EQ(0, symlink(next.c_str(), (folder + "/b").c_str()));
        }
        files.push_back(CopyMp3(folder, "f" + std::to_string(level) + ".mp3"));
    }
    Limits limits;
    limits.seconds = 20;
    TestFiles::Run run = RunLimited({"-r", dir + "/L0"}, limits);
    EXPECT_EQ(0, run.status);
    // Reported under the link that reached each folder first.
    std::vector<std::string> names;
    const std::string label = "Fichier : ";
    for (size_t at = 0; (at = run.out.find(label, at)) != std::string::npos; ++at)
    {
        const size_t end = run.out.find("\r\n", at);
        const std::string reported = run.out.substr(at + label.size(), end - at - label.size());
        EXPECT_EQ(0u, reported.find(dir + "/L0/")) << reported;
        names.push_back(reported.substr(reported.rfind('/') + 1));
    }
    std::sort(names.begin(), names.end());
    std::vector<std::string> expected;
    for (int level = 0; level < 20; ++level)
        expected.push_back("f" + std::to_string(level) + ".mp3");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, names);

    // Each argument is a walk of its own: a folder named twice is reported
    // twice.
    run = RunLimited({"-r", dir + "/L19", dir + "/L19"}, limits);
    EXPECT_EQ(TextReportOf(files[19]) + TextReportOf(files[19]), run.out);
}

TEST(CommandLine, BareTildeIsTheHomeFolder)
{
    const std::string home = TestFiles::TempDir();
    const std::string file = CopyMp3(home, "a.mp3");
    const std::vector<std::string> env = {"LC_ALL=C.UTF-8", "HOME=" + home};
    EXPECT_EQ(TextReportOf(file), TestFiles::RunProgram({"-r", "~"}, env).out);
    EXPECT_EQ(TextReportOf(file), TestFiles::RunProgram({"~/a.mp3"}, env).out);
    EXPECT_EQ("", TestFiles::RunProgram({"~"}, env).out);  // a folder, without -r
}

TEST(CommandLine, CharacterSetOfLabelsAndUsage)
{
    const std::string dir = TestFiles::TempDir();
    const std::string file = CopyMp3(dir, "a.mp3");
    // The C and POSIX locales choose no character set: UTF-8, as in a
    // UTF-8 locale.
    for (const char* locale : {"LC_ALL=C", "LC_ALL=POSIX", "LC_ALL=C.UTF-8"})
    {
        SCOPED_TRACE(locale);
        EXPECT_EQ(TextReportOf(file), TestFiles::RunProgram({file}, {locale}).out);
        EXPECT_EQ(UsageFor(VIMETRA_PROGRAM), TestFiles::RunProgram({"-h"}, {locale}).err);
    }
    // A locale that names its character set gets that one.
    const std::vector<std::string> latin1 = {"LC_ALL=fr_FR.ISO-8859-1"};
    std::string usage = UsageFor(VIMETRA_PROGRAM);
    for (const auto& letter : {std::make_pair("\xC3\xA9", "\xE9"), std::make_pair("\xC3\xA0", "\xE0")})
        for (size_t at; (at = usage.find(letter.first)) != std::string::npos;)
            usage.replace(at, 2, letter.second);
    EXPECT_EQ(usage, TestFiles::RunProgram({"-h"}, latin1).err);
    EXPECT_NE(std::string::npos, TestFiles::RunProgram({file}, latin1).out.find("\tDur\xE9" "e : 0 h 0 min 10 s\r\n"));
}

namespace
{
// The files below folder in the order of a depth-first walk that lists
// each folder as the file system does (no links in the tree).
void ListDepthFirst(const std::string& folder, std::vector<std::string>& files)
{
    DIR* stream = opendir(folder.c_str());
    ASSERT_NE(nullptr, stream);
    while (const dirent* entry = readdir(stream))
    {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        if (entry->d_type == DT_DIR)
            ListDepthFirst(folder + "/" + name, files);
        else
            files.push_back(folder + "/" + name);
    }
    closedir(stream);
}

size_t OpenDescriptors()
{
    size_t count = 0;
    DIR* stream = opendir("/proc/self/fd");
    while (const dirent* entry = readdir(stream))
        count += entry->d_name[0] != '.';
    closedir(stream);
    return count - 1;  // the listing's own
}
}

// Twelve levels with files on both sides of each subfolder, walked while
// holding at most three folder descriptors: folders given back are taken
// again on the way up, and the walk goes on in the listing's order. The
// working folder never moves, and each file is handed with a descriptor
// of its folder.
TEST(FolderWalker, BoundedDescriptorsKeepTheListingOrder)
{
    const std::string dir = TestFiles::TempDir();
    std::string folder = dir;
    for (int level = 0; level < 12; ++level)
    {
        for (const char* name : {"a", "m", "z"})
            TestFiles::WriteFile(folder + "/" + name + std::to_string(level), "x");
        folder += "/sub" + std::to_string(level);
        ASSERT_EQ(0, mkdir(folder.c_str(), 0755));
    }
    std::vector<std::string> expected;
    ListDepthFirst(dir, expected);
    ASSERT_EQ(36u, expected.size());

    char start[PATH_MAX];
    ASSERT_NE(nullptr, getcwd(start, sizeof start));
    const size_t before = OpenDescriptors();
    size_t most = 0;
    std::vector<std::string> visited;
    FolderWalker walker(
        [&](int folder, const std::string& name, const std::string& path) {
            struct stat status;
            EXPECT_EQ(0, fstatat(folder, name.c_str(), &status, 0)) << path;
            const std::string trimmed = path.substr(0, path.find_last_not_of('/') + 1);
            EXPECT_EQ(trimmed.substr(trimmed.rfind('/') + 1), name);
            char now[PATH_MAX];
            EXPECT_STREQ(start, getcwd(now, sizeof now));
            most = std::max(most, OpenDescriptors() - before);
            visited.push_back(path);
        },
        3);
    walker.Run(dir + "//", true);
    EXPECT_EQ(expected, visited);
    // Three folders and the parent of the folder named.
    EXPECT_EQ(4u, most);
    EXPECT_EQ(before, OpenDescriptors());

    // Without descend a folder gives nothing; a file is handed under the
    // path as named.
    visited.clear();
    walker.Run(dir, false);
    walker.Run(expected[0] + "/", false);
    EXPECT_EQ(std::vector<std::string>{expected[0] + "/"}, visited);
}


// "-r ." and "-r .." report paths without "." or "..", and "/." or
// "/x/.." is the root, which is not walked.
TEST(CommandLine, DotsAreResolvedInReportedPaths)
{
    const std::string dir = TestFiles::TempDir();
    mkdir((dir + "/sub").c_str(), 0755);
    const std::string a = CopyMp3(dir, "a.mp3");
    const std::string b = CopyMp3(dir + "/sub", "b.mp3");
    const auto reported = [](const std::string& out) {
        std::vector<std::string> names;
        const std::string label = "Fichier : ";
        for (size_t at = 0; (at = out.find(label, at)) != std::string::npos; ++at)
            names.push_back(out.substr(at + label.size(), out.find("\r\n", at) - at - label.size()));
        std::sort(names.begin(), names.end());
        return names;
    };
    const std::vector<std::string> both = {a, b};
    EXPECT_EQ(both, reported(TestFiles::RunProgram({"-r", "."}, Utf8, dir).out));
    EXPECT_EQ(both, reported(TestFiles::RunProgram({"-r", ".."}, Utf8, dir + "/sub").out));
    EXPECT_EQ(both, reported(TestFiles::RunProgram({"-r", "./sub/./.."}, Utf8, dir).out));
    EXPECT_EQ(std::vector<std::string>{b}, reported(TestFiles::RunProgram({"-r", "sub/."}, Utf8, dir).out));
    EXPECT_EQ("/x/b", FolderWalker::Lexical("/x/./a/../b/"));
    EXPECT_EQ("/", FolderWalker::Lexical("/x/../.."));
    for (const char* root : {"/.", "/tmp/..", "//"})
    {
        const TestFiles::Run run = TestFiles::RunProgram({"-r", root}, Utf8);
        EXPECT_EQ(0, run.status) << root;
        EXPECT_EQ("", run.out) << root;
    }
}

// Links to folders above the walk, to the root, or into /proc are not
// followed; a file reached by two names (a hard link) is reported once.
TEST(CommandLine, LinksNeverLeadTheWalkOutOfItsTree)
{
    const std::string dir = TestFiles::TempDir();
    mkdir((dir + "/walk").c_str(), 0755);
    const std::string a = CopyMp3(dir + "/walk", "a.mp3");
    CopyMp3(dir, "outside.mp3");
    ASSERT_EQ(0, symlink("/", (dir + "/walk/root").c_str()));
    ASSERT_EQ(0, symlink("..", (dir + "/walk/parent").c_str()));
    ASSERT_EQ(0, symlink("/proc/self", (dir + "/walk/proc").c_str()));
    ASSERT_EQ(0, symlink("/proc/self/fd", (dir + "/walk/fd").c_str()));
    ASSERT_EQ(0, link(a.c_str(), (dir + "/walk/same.mp3").c_str()));
    Limits limits;
    limits.seconds = 20;
    const TestFiles::Run run = RunLimited({"-r", dir + "/walk"}, limits);
    EXPECT_EQ(0, run.status);
    const std::string label = "Fichier : ";
    size_t count = 0;
    for (size_t at = 0; (at = run.out.find(label, at)) != std::string::npos; ++at)
    {
        ++count;
        const std::string path = run.out.substr(at + label.size(), run.out.find("\r\n", at) - at - label.size());
        EXPECT_EQ(0u, path.find(dir + "/walk/")) << path;
        EXPECT_EQ(std::string::npos, path.find("/proc/")) << path;
    }
    EXPECT_EQ(1u, count) << run.out;
}
