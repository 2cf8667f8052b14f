#include "app/CommandLine.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include <wx/filename.h>
#include <wx/log.h>

#include "app/FileNameEncoding.h"
#include "formats/CAnalyser.h"
#include "model/CMediaInfo.h"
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

// A report that cannot be written must not pass for a complete run: say so
// and stop with status 1.
[[noreturn]] void OutputFailed(int error)
{
    const std::string message = TextEncoding::ToLocal(L"vimetra : écriture impossible sur la sortie standard (" +
                                                      WriteProblem(error) + L")\n");
    const ssize_t written = ::write(STDERR_FILENO, message.data(), message.size());
    static_cast<void>(written);
    std::exit(1);
}

// Standard output unbuffered: one write per report with its separator, so
// that programs writing to the same pipe never cut into one another's
// reports.
void WriteOut(const std::string& bytes)
{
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

// openName: where the analysers open the file (a name in the working
// directory during a walk); path: the absolute path that the report shows.
void ReportFile(const std::string& openName, const std::string& path, const ReportWriter& writer)
{
    CAnalyser analyser;
    const bool recognised = analyser.AnalysePath(openName);
    const std::unique_ptr<CMediaInfo> info(analyser.GetInfo());
    if (!recognised)
        return;

    WriteOut(writer.Record(wxFileName(TextEncoding::FileNameFromBytes(path.c_str())), *info));
}

// Changes the working directory to an absolute path of any length: one
// chdir below PATH_MAX, else one per piece, cut after a separator.
bool ChangeDirectory(const std::string& path)
{
    if (path.size() < PATH_MAX)
        return ::chdir(path.c_str()) == 0;
    for (size_t start = 0; start < path.size();)
    {
        size_t end = path.size();
        if (end - start >= PATH_MAX)
        {
            end = path.rfind('/', start + PATH_MAX - 2);
            if (end == std::string::npos || end < start)
                return false;
            ++end;
        }
        if (::chdir(path.substr(start, end - start).c_str()) != 0)
            return false;
        start = end;
    }
    return true;
}

using DirectoryId = std::pair<dev_t, ino_t>;

struct DirectoryIdHash
{
    size_t operator()(const DirectoryId& id) const
    {
        return std::hash<unsigned long long>()(static_cast<unsigned long long>(id.second) * 0x9E3779B97F4A7C15ULL ^
                                               static_cast<unsigned long long>(id.first));
    }
};

bool IsSame(const struct stat& status, const DirectoryId& id)
{
    return status.st_dev == id.first && status.st_ino == id.second;
}

// Depth-first walk below one folder named on the command line, hidden
// entries included, in the order the file system lists them.
//
// The walk works from the working directory: it enters each folder with
// fchdir and the analysers open files by their names there, so neither
// PATH_MAX nor the open-file limit bounds the depth. A folder stays open
// only while its entries are files; before it visits a subfolder the walk
// reads the rest of the entries and closes it. Each real folder (device and
// inode) is entered once per walk, so links that loop or fan out cannot
// multiply the work, and a folder on the current path is never re-entered.
// FIFOs, sockets and devices are passed over by their listed type, never
// opened.
class Walk
{
public:
    explicit Walk(const ReportWriter& writer) : writer(writer) {}

    // Walks the folder name in the working directory; path is its absolute
    // path, ending in '/'.
    void Run(const std::string& folderPath, const char* name)
    {
        path = folderPath;
        if (!Enter(name, true))
            return;
        unsigned char type = DT_UNKNOWN;
        std::string entry;
        while (!folders.empty())
        {
            if (!NextEntry(folders.back(), type, entry))
            {
                Leave();
                continue;
            }
            if (type != DT_REG && type != DT_DIR && type != DT_LNK && type != DT_UNKNOWN)
                continue;
            if (type != DT_DIR && type != DT_REG)
            {
                struct stat status;
                if (::stat(entry.c_str(), &status) != 0)
                    continue;
                if (S_ISREG(status.st_mode))
                    type = DT_REG;
                else if (!S_ISDIR(status.st_mode))
                    continue;
            }
            if (type == DT_REG)
            {
                ReportFile(entry, path + entry, writer);
                continue;
            }
            const size_t length = path.size();
            path += entry;
            path += '/';
            if (!Enter(entry.c_str(), type != DT_DIR))
                path.resize(length);
        }
    }

private:
    struct Folder
    {
        DIR* stream;
        // The entries read before a descent: type byte, name, NUL, ...
        std::string ahead;
        size_t next;
        // Length of path up to this folder, its '/' included.
        size_t pathLength;
        DirectoryId id;
        // Entered through a symbolic link: ".." does not lead back.
        bool throughLink;
    };

    // Enters the folder name of the working directory, unless this walk has
    // been there already; path already ends with name and '/'.
    bool Enter(const char* name, bool throughLink)
    {
        const int fd = ::open(name, O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return false;
        struct stat status;
        if (::fstat(fd, &status) != 0 || !entered.insert(DirectoryId(status.st_dev, status.st_ino)).second)
        {
            ::close(fd);
            return false;
        }
        if (!folders.empty())
            ReadAhead(folders.back());
        DIR* stream = ::fdopendir(fd);
        if (stream == nullptr)
        {
            ::close(fd);
            return false;
        }
        if (::fchdir(fd) != 0)
        {
            ::closedir(stream);
            return false;
        }
        folders.push_back(
            Folder{stream, std::string(), 0, path.size(), DirectoryId(status.st_dev, status.st_ino), throughLink});
        return true;
    }

    // Back to the parent folder, by ".." when the folder was entered
    // directly, else by the parent's path; either way it must be the folder
    // that was left, or its remaining entries are given up.
    void Leave()
    {
        Folder& folder = folders.back();
        if (folder.stream != nullptr)
            ::closedir(folder.stream);
        const bool throughLink = folder.throughLink;
        folders.pop_back();
        if (folders.empty())
            return;

        Folder& parent = folders.back();
        path.resize(parent.pathLength);
        struct stat status;
        const bool back = (!throughLink && ::chdir("..") == 0 && ::stat(".", &status) == 0 &&
                           IsSame(status, parent.id)) ||
                          (ChangeDirectory(path) && ::stat(".", &status) == 0 && IsSame(status, parent.id));
        if (!back)
        {
            parent.ahead.clear();
            parent.next = 0;
        }
    }

    static bool IsDots(const char* name)
    {
        return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
    }

    static bool NextEntry(Folder& folder, unsigned char& type, std::string& name)
    {
        if (folder.stream != nullptr)
        {
            while (const dirent* entry = ::readdir(folder.stream))
            {
                if (IsDots(entry->d_name))
                    continue;
                type = entry->d_type;
                name = entry->d_name;
                return true;
            }
            ::closedir(folder.stream);
            folder.stream = nullptr;
        }
        if (folder.next >= folder.ahead.size())
            return false;
        type = static_cast<unsigned char>(folder.ahead[folder.next]);
        name = folder.ahead.c_str() + folder.next + 1;
        folder.next += name.size() + 2;
        return true;
    }

    static void ReadAhead(Folder& folder)
    {
        if (folder.stream == nullptr)
            return;
        while (const dirent* entry = ::readdir(folder.stream))
        {
            if (IsDots(entry->d_name))
                continue;
            folder.ahead += static_cast<char>(entry->d_type);
            folder.ahead += entry->d_name;
            folder.ahead += '\0';
        }
        ::closedir(folder.stream);
        folder.stream = nullptr;
    }

    const ReportWriter& writer;
    std::string path;
    std::vector<Folder> folders;
    std::unordered_set<DirectoryId, DirectoryIdHash> entered;
};

// An absolute path: a file is reported, a folder walked with recursive set,
// anything else passed over. Works from the parent folder, so a path longer
// than PATH_MAX works too.
void Process(const std::string& absolute, const ReportWriter& writer, bool recursive)
{
    std::string trimmed = absolute;
    while (trimmed.size() > 1 && trimmed.back() == '/')
        trimmed.pop_back();
    const size_t slash = trimmed.rfind('/');
    if (slash == std::string::npos || slash + 1 == trimmed.size())
        return;
    const std::string name = trimmed.substr(slash + 1);
    if (!ChangeDirectory(trimmed.substr(0, slash + 1)))
        return;

    struct stat status;
    if (::stat(name.c_str(), &status) != 0)
        return;
    if (S_ISDIR(status.st_mode))
    {
        if (recursive)
            Walk(writer).Run(trimmed + "/", name.c_str());
    }
    else if (S_ISREG(status.st_mode))
    {
        ReportFile(name, absolute, writer);
    }
}
}

void ProcessPath(const wxString& path, const ReportWriter& writer, bool recursive)
{
    // A bare "~" is the home folder, as "~/" is.
    wxFileName name(path == wxS("~") ? wxString(wxS("~/")) : path);
    name.Normalize(wxPATH_NORM_ABSOLUTE | wxPATH_NORM_DOTS | wxPATH_NORM_TILDE);
    const bool valid = name.GetDirCount() > 0 || !name.GetFullName().empty();
    if (!valid)
        return;

    // The walk moves the working directory; relative arguments that follow
    // are resolved from where the program started.
    const int start = ::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    Process(TextEncoding::PathBytes(name), writer, recursive);
    if (start >= 0)
    {
        const int restored = ::fchdir(start);
        static_cast<void>(restored);
        ::close(start);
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
                                                   L"    -r                Mode récursif\n\n");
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
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "-h") == 0 || std::strcmp(argv[i], "--help") == 0)
            PrintUsage(argv[0]);
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "-r") == 0)
            recursive = true;
        if (std::strcmp(argv[i], "--xml") == 0 || std::strcmp(argv[i], "-x") == 0)
            xml = true;
    }

    const ReportWriter& writer = xml ? ReportWriter::Xml() : ReportWriter::Text();
    WriteOut(writer.begin);
    // Every argument is tried as a path, option words included.
    for (int i = 1; i < argc; ++i)
        ProcessPath(TextEncoding::FileNameFromBytes(argv[i]), writer, recursive);
    WriteOut(writer.end);
    std::exit(0);
}
