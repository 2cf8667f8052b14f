#include "app/CommandLine.h"

#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <curl/curl.h>
#include <wx/filename.h>
#include <wx/log.h>

#include "app/FileNameEncoding.h"
#include "app/FileScanner.h"
#include "formats/io/HttpSource.h"
#include "report/ReportWriter.h"
#include "report/TextEncoding.h"

namespace
{
// Why standard output could not be written, in the user's words.
wxString WriteProblem(int error)
{
    switch (error)
    {
    case ENOSPC: return L"plus de place sur le périphérique";
    case EDQUOT: return L"quota de disque dépassé";
    case EFBIG: return L"fichier trop gros";
    case EBADF: return L"la sortie standard est fermée";
    case EPIPE: return L"le tube est fermé";
    case EIO: return L"erreur d'entrée-sortie";
    default: return wxString::Format(L"erreur système %d", error);
    }
}

// A message on standard error, then status 1: nothing that follows runs.
// The analyses of other threads may be running: the process ends without
// the destructors of static objects that they use (standard output is
// written without a buffer, so nothing is lost).
[[noreturn]] void Fail(const wxString& why)
{
    const std::string message = TextEncoding::ToLocal(L"vimetra : " + why + L"\n");
    const ssize_t written = ::write(STDERR_FILENO, message.data(), message.size());
    static_cast<void>(written);
    ::_exit(1);
}

// One line for an input that could not be read, naming it as given; the
// run goes on.
void Warn(const std::string& input, const wxString& why)
{
    const std::string message =
        TextEncoding::ToLocal(L"vimetra : ") + input + TextEncoding::ToLocal(L" : " + why + L"\n");
    const ssize_t written = ::write(STDERR_FILENO, message.data(), message.size());
    static_cast<void>(written);
}

// A report that cannot be written must not pass for a complete run.
[[noreturn]] void OutputFailed(int error)
{
    Fail(L"écriture impossible sur la sortie standard (" + WriteProblem(error) + L")");
}

// The descriptor that the lock on standard output is taken on, -1 for none.
int outputLock = -1;

// Several programs writing to one pipe or terminal must not cut into one
// another's reports, and the kernel keeps a write to a pipe whole only up
// to PIPE_BUF (4 KiB). Each report is written under flock(LOCK_EX). A lock
// belongs to an open file description, which programs started with the
// same standard output share (and which would let them all hold it at
// once): the lock is taken on a description of the pipe or terminal of
// our own, opened through /proc. A regular file needs none (Linux writes
// it whole under the file's lock, and a lock could cost a round trip on a
// network file system); where no description can be had, standard output
// itself is locked.
void OpenOutputLock()
{
    struct stat status;
    if (::fstat(STDOUT_FILENO, &status) != 0 || S_ISREG(status.st_mode))
        return;
    // Opened for writing, never reading: a reader of our own would keep
    // the pipe open after its real reader has gone. O_NONBLOCK: a FIFO
    // without a reader refuses at once.
    const int flags = (S_ISFIFO(status.st_mode) ? O_WRONLY : O_RDONLY) | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    outputLock = ::open("/proc/self/fd/1", flags);
    struct stat same;
    if (outputLock >= 0 && (::fstat(outputLock, &same) != 0 || same.st_dev != status.st_dev ||
                            same.st_ino != status.st_ino))
    {
        ::close(outputLock);
        outputLock = -1;
    }
    if (outputLock < 0)
        outputLock = STDOUT_FILENO;
}

// Standard output unbuffered: one write per report with its separator,
// under the lock (where a file system refuses locks, EINVAL, ENOLCK or
// ENOTSUP, without it).
void WriteOut(const std::string& bytes)
{
    bool locked = false;
    if (outputLock >= 0)
    {
        int result;
        while ((result = ::flock(outputLock, LOCK_EX)) != 0 && errno == EINTR)
        {
        }
        locked = result == 0;
    }
    const char* data = bytes.data();
    size_t left = bytes.size();
    while (left > 0)
    {
        const ssize_t written = ::write(STDOUT_FILENO, data, left);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            OutputFailed(written < 0 ? errno : EIO);
        data += written;
        left -= static_cast<size_t>(written);
    }
    if (locked)
        ::flock(outputLock, LOCK_UN);
}

// A closed standard descriptor would be taken by the next file that the
// analysers open. Each closed one gets /dev/null read-only, so that a
// write to a closed standard output still fails, and says so.
void ReserveStandardDescriptors()
{
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd)
        if (::fcntl(fd, F_GETFD) < 0 && errno == EBADF && ::open("/dev/null", O_RDONLY) < 0)
            return;
}

// One argument made absolute (a bare "~" is the home folder, as "~/" is),
// as bytes; empty when it names nothing.
std::string AbsoluteArgument(const char* bytes)
{
    const wxString argument = TextEncoding::FileNameFromBytes(bytes);
    wxFileName name(argument == wxS("~") ? wxString(wxS("~/")) : argument);
    name.Normalize(wxPATH_NORM_ABSOLUTE | wxPATH_NORM_DOTS | wxPATH_NORM_TILDE);
    if (name.GetDirCount() > 0 || !name.GetFullName().empty())
        return TextEncoding::PathBytes(name);
    return std::string();
}

// The processors this program may run on.
unsigned Cores()
{
    cpu_set_t set;
    if (::sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return static_cast<unsigned>(CPU_COUNT(&set));
    const unsigned count = std::thread::hardware_concurrency();
    return count > 0 ? count : 1;
}

// File systems where each request crosses a network or goes through a
// process of its own (f_type of statfs).
bool IsRemoteFileSystem(unsigned long type)
{
    switch (type)
    {
    case 0x6969:      // NFS
    case 0x517B:      // SMB
    case 0xFF534D42:  // CIFS
    case 0xFE534D42:  // SMB2
    case 0x65735546:  // FUSE (sshfs, rclone, s3fs, ...)
    case 0x01021997:  // 9p
    case 0x5346414F:  // AFS
    case 0x6B414653:  // kAFS
    case 0x73757245:  // Coda
    case 0x564C:      // NCP
    case 0x00C36400:  // Ceph
    case 0x01161970:  // GFS2
    case 0x7461636F:  // OCFS2
    case 0x0BD00BD0:  // Lustre
    case 0x20030528:  // OrangeFS
        return true;
    default: return false;
    }
}

// How many files of an argument are read at once without -J: enough to
// hide a network's round trips (a URL's too), or one per processor on a
// local disk.
constexpr unsigned kRemoteJobs = 16;

unsigned DefaultJobs(const std::string& path)
{
    struct statfs system;
    if (!path.empty() && ::statfs(path.c_str(), &system) == 0 &&
        IsRemoteFileSystem(static_cast<unsigned long>(system.f_type)))
        return kRemoteJobs;
    return Cores();
}

// The value of -J or --jobs: a whole number from 1 to the most threads.
unsigned JobsValue(const char* text)
{
    char* end = nullptr;
    errno = 0;
    const unsigned long value = std::strtoul(text, &end, 10);
    if (text[0] < '0' || text[0] > '9' || *end != '\0' || errno != 0 || value < 1 || value > FileScanner::kMaxJobs)
        Fail(wxString::Format(L"l'option -J attend un nombre de fichiers de 1 à %u", FileScanner::kMaxJobs));
    return static_cast<unsigned>(value);
}

// Ctrl+C ends the program at once, between two reports: the report being
// written goes out whole, no other starts, the XML or JSON document is
// closed, and the status is 130. A second Ctrl+C ends it at once whatever
// it is doing. The signal is blocked in every thread and taken by one of
// its own; a program started with SIGINT ignored keeps ignoring it.
std::mutex ending;  // held by whoever writes the end of the output

void WatchInterrupt(FileScanner& scanner, const ReportWriter& writer)
{
    struct sigaction current;
    if (::sigaction(SIGINT, nullptr, &current) != 0 || current.sa_handler == SIG_IGN)
        return;
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    ::pthread_sigmask(SIG_BLOCK, &set, nullptr);
    std::thread([set, &scanner, &writer] {
        int signal = 0;
        if (::sigwait(&set, &signal) != 0)
            return;
        ::signal(SIGINT, SIG_DFL);
        ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
        scanner.Interrupt();
        ending.lock();
        WriteOut(writer.end);
        ::_exit(130);
    }).detach();
}
}

void PrintUsage(const char* programName)
{
    // The program's name as the bytes it was started with; the rest in the
    // character set of the locale, as the reports.
    const std::string text = TextEncoding::ToLocal(L"Utilisation :\n") + programName +
                             TextEncoding::ToLocal(L" [[options] fichier(s)]\n\n"
                                                   L"Options :\n"
                                                   L"    -h    --help      Affiche ce message d'aide\n"
                                                   L"    -x    --xml       Sortie au format XML au lieu de TXT\n"
                                                   L"    -j    --json      Sortie au format JSON au lieu de TXT\n"
                                                   L"    -t    --tags      Ajoute les tags, la langue et le titre des pistes\n"
                                                   L"    -r                Mode récursif\n"
                                                   L"    -J N  --jobs N    Analyse N fichiers à la fois (par défaut 16 sur un\n"
                                                   L"                      partage réseau, un par processeur sur un disque local)\n\n");
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::exit(0);
}

void RunCommandLine(int argc, char** argv)
{
    ReserveStandardDescriptors();
    FileNameEncoding::Install();
    // The toolkit's file classes log failures in their own words; the
    // command line skips what it cannot read without a message.
    wxLog::EnableLogging(false);
    // Text reports use the user's character set; numbers never depend on
    // the locale, so only LC_CTYPE is taken from the environment.
    std::setlocale(LC_CTYPE, "");

    bool recursive = false;
    bool xml = false;
    bool json = false;
    bool tags = false;
    unsigned jobs = 0;  // 0: from each argument's file system
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "-h") == 0 || std::strcmp(argv[i], "--help") == 0)
            PrintUsage(argv[0]);
    // Every argument is tried as a path, option words included, but the
    // number that follows -J or --jobs.
    std::vector<const char*> paths;
    for (int i = 1; i < argc; ++i)
    {
        const char* arg = argv[i];
        paths.push_back(arg);
        if (std::strcmp(arg, "-r") == 0)
            recursive = true;
        if (std::strcmp(arg, "--xml") == 0 || std::strcmp(arg, "-x") == 0)
            xml = true;
        if (std::strcmp(arg, "--json") == 0 || std::strcmp(arg, "-j") == 0)
            json = true;
        if (std::strcmp(arg, "--tags") == 0 || std::strcmp(arg, "-t") == 0)
            tags = true;
        if (std::strcmp(arg, "-J") == 0 || std::strcmp(arg, "--jobs") == 0)
        {
            if (i + 1 == argc)
                JobsValue("");
            jobs = JobsValue(argv[++i]);
        }
        else if (std::strncmp(arg, "-J", 2) == 0)
        {
            jobs = JobsValue(arg + 2);
        }
        else if (std::strncmp(arg, "--jobs=", 7) == 0)
        {
            jobs = JobsValue(arg + 7);
        }
    }
    if (xml && json)
        Fail(L"les options -x et -j s'excluent : choisissez XML ou JSON");

    bool urls = false;
    for (int i = 1; i < argc; ++i)
        urls = urls || HttpSource::IsUrl(argv[i]);
    if (urls)
        curl_global_init(CURL_GLOBAL_DEFAULT);

    const ReportWriter& writer = json ? ReportWriter::Json() : xml ? ReportWriter::Xml() : ReportWriter::Text();
    OpenOutputLock();
    // Every argument is tried as a path, option words included; an http://
    // or https:// address is read from its server (never walked), one that
    // cannot be read named on standard error in its report's place.
    std::atomic<bool> failed{false};
    FileScanner scanner(writer, WriteOut, tags, [&failed](const std::string& url, const wxString& why) {
        Warn(url, why);
        failed = true;
    });
    WriteOut(writer.begin);
    // Before any thread starts, so that every one blocks the signal.
    WatchInterrupt(scanner, writer);
    scanner.Run([&] {
        for (const char* arg : paths)
        {
            if (HttpSource::IsUrl(arg))
            {
                scanner.AddUrl(arg, jobs != 0 ? jobs : kRemoteJobs);
                continue;
            }
            const std::string path = AbsoluteArgument(arg);
            if (!path.empty())
                scanner.Scan(path, recursive, jobs != 0 ? jobs : DefaultJobs(path));
        }
    });
    // Interrupted, reports may have been left out: the watcher ends the
    // output, with status 130.
    if (scanner.Interrupted())
        for (;;)
            ::pause();
    ending.lock();
    WriteOut(writer.end);
    std::exit(failed ? 1 : 0);
}
