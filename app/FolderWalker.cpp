#include "app/FolderWalker.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>

namespace
{
// A folder to find others from: search permission is all it needs.
constexpr int kPathFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;

// The folder at path, relative to the folder open at base (ignored for an
// absolute path), whatever the length of path: one openat below PATH_MAX,
// else one per piece, cut after a separator.
int OpenFolder(int base, const std::string& path)
{
    if (path.size() < PATH_MAX)
        return ::openat(base, path.c_str(), kPathFlags);
    int fd = -1;
    for (size_t start = 0; start < path.size();)
    {
        size_t end = path.size();
        if (end - start >= PATH_MAX)
        {
            end = path.rfind('/', start + PATH_MAX - 2);
            if (end == std::string::npos || end < start)
                break;
            ++end;
        }
        const int next = ::openat(fd >= 0 ? fd : base, path.substr(start, end - start).c_str(), kPathFlags);
        if (fd >= 0)
            ::close(fd);
        fd = next;
        if (fd < 0)
            return -1;
        start = end;
        if (start == path.size())
            return fd;
    }
    if (fd >= 0)
        ::close(fd);
    return -1;
}

// File systems that are views of the kernel, not files a person keeps:
// /proc (whose links lead back into the whole tree), sysfs, cgroups.
bool IsPseudoFileSystem(int fd)
{
    constexpr unsigned long kProc = 0x9FA0;
    constexpr unsigned long kSysfs = 0x62656572;
    constexpr unsigned long kCgroup = 0x27E0EB;
    constexpr unsigned long kCgroup2 = 0x63677270;
    constexpr unsigned long kTmpfs = 0x01021994;
    struct statfs system;
    if (::fstatfs(fd, &system) != 0)
        return false;
    const unsigned long type = static_cast<unsigned long>(system.f_type);
    if (type == kProc || type == kSysfs || type == kCgroup || type == kCgroup2)
        return true;
    // devtmpfs says it is tmpfs: it is the one mounted on /dev.
    struct stat folder;
    struct stat dev;
    return type == kTmpfs && ::fstat(fd, &folder) == 0 && ::stat("/dev", &dev) == 0 && folder.st_dev == dev.st_dev;
}

bool IsDots(const char* name)
{
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// Never more than a quarter of the open-file limit: the analysers and the
// output need theirs. At least two: the folder read and the one entered.
size_t OpenFolderBound(size_t wanted)
{
    rlimit limit;
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        wanted = std::min(wanted, static_cast<size_t>(limit.rlim_cur / 4));
    return std::max<size_t>(wanted, 2);
}
}

size_t FolderWalker::FolderIdHash::operator()(const FolderId& id) const
{
    return std::hash<unsigned long long>()(static_cast<unsigned long long>(id.second) * 0x9E3779B97F4A7C15ULL ^
                                           static_cast<unsigned long long>(id.first));
}

FolderWalker::FolderWalker(Visit visit, size_t maxOpenFolders)
    : visit(std::move(visit)), maxOpen(OpenFolderBound(maxOpenFolders))
{
}

FolderWalker::~FolderWalker()
{
    for (const Folder& folder : folders)
        if (folder.fd >= 0)
            ::close(folder.fd);
}

std::string FolderWalker::Lexical(const std::string& absolute)
{
    // Each piece between separators: "." goes, ".." takes the piece before
    // it away (above "/" there is nothing), empty pieces go.
    std::vector<std::string> pieces;
    for (size_t start = 0; start <= absolute.size();)
    {
        size_t end = absolute.find('/', start);
        if (end == std::string::npos)
            end = absolute.size();
        const std::string piece = absolute.substr(start, end - start);
        if (piece == "..")
        {
            if (!pieces.empty())
                pieces.pop_back();
        }
        else if (!piece.empty() && piece != ".")
        {
            pieces.push_back(piece);
        }
        start = end + 1;
    }
    std::string out;
    for (const std::string& piece : pieces)
        out += "/" + piece;
    return out.empty() ? "/" : out;
}

void FolderWalker::Run(const std::string& given, bool descend)
{
    // Reported paths hold no "." or ".." ("-r ." and "-r .." included), and
    // "/." is the root that is never walked.
    // A path without such pieces stays as given, its separators included.
    if (stopped)
        return;
    const std::string ended = given + "/";
    const bool dots = ended.find("/./") != std::string::npos || ended.find("/../") != std::string::npos;
    const std::string absolute = dots ? Lexical(given) : given;
    std::string trimmed = absolute;
    while (trimmed.size() > 1 && trimmed.back() == '/')
        trimmed.pop_back();
    const size_t slash = trimmed.rfind('/');
    if (slash == std::string::npos || slash + 1 == trimmed.size())
        return;
    const std::string name = trimmed.substr(slash + 1);
    const int parent = OpenFolder(AT_FDCWD, trimmed.substr(0, slash + 1));
    if (parent < 0)
        return;

    struct stat status;
    if (::fstatat(parent, name.c_str(), &status, 0) == 0)
    {
        if (S_ISDIR(status.st_mode))
        {
            if (descend)
            {
                // The folders above the walk are its ancestors too: a link
                // back to one would walk the walk again from higher up.
                above.clear();
                for (size_t at = trimmed.find('/'); at != std::string::npos; at = trimmed.find('/', at + 1))
                {
                    struct stat ancestor;
                    if (::stat(at == 0 ? "/" : trimmed.substr(0, at).c_str(), &ancestor) == 0)
                        above.insert(FolderId(ancestor.st_dev, ancestor.st_ino));
                }
                path = trimmed + "/";
                Walk(parent, name);
            }
        }
        else if (S_ISREG(status.st_mode))
        {
            visit(parent, name, absolute);
        }
    }
    ::close(parent);
}

void FolderWalker::Walk(int parent, const std::string& name)
{
    entered.clear();
    if (!Enter(parent, name, false))
        return;
    unsigned char type = DT_UNKNOWN;
    std::string entry;
    while (!folders.empty() && !stopped)
    {
        Folder& folder = folders.back();
        if (!NextEntry(folder, type, entry))
        {
            Leave();
            continue;
        }
        if (type != DT_REG && type != DT_DIR && type != DT_LNK && type != DT_UNKNOWN)
            continue;
        // A file listed as regular is handed over as it is: on a network
        // file system a stat costs a round trip, and the one who opens the
        // file learns the same from the open descriptor.
        if (type == DT_REG)
        {
            visit(folder.fd, entry, path + entry);
            continue;
        }
        const bool link = type == DT_LNK;
        struct stat status;
        if (::fstatat(folder.fd, entry.c_str(), &status, 0) != 0)
            continue;
        if (S_ISREG(status.st_mode))
        {
            visit(folder.fd, entry, path + entry);
            continue;
        }
        if (!S_ISDIR(status.st_mode))
            continue;
        // A link inside a kernel's view leads anywhere (/proc/self/root,
        // /proc/self/cwd): never followed.
        if (link && folder.pseudo)
            continue;
        const size_t length = path.size();
        path += entry;
        path += '/';
        if (!Enter(folder.fd, entry, link))
            path.resize(length);
    }
}

// Enters the folder name of the folder open at parent, unless this walk has
// been there already; path already ends with name and '/'. The listing is
// read whole here, so that the folder's descriptor can be given back and
// taken again without reading it twice.
bool FolderWalker::Enter(int parent, const std::string& name, bool throughLink)
{
    MakeRoom();
    const int fd = OpenRetrying(
        [&] { return ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC); });
    if (fd < 0)
        return false;
    struct stat status;
    if (::fstat(fd, &status) != 0)
    {
        ::close(fd);
        return false;
    }
    const FolderId id(status.st_dev, status.st_ino);
    const bool pseudo = IsPseudoFileSystem(fd);
    // A link leads neither above the walk nor into a kernel's view.
    if ((throughLink && (pseudo || above.count(id) != 0)) || !entered.insert(id).second)
    {
        ::close(fd);
        return false;
    }
    // The stream closes the descriptor it reads: it gets a copy.
    const int copy = OpenRetrying([fd] { return ::fcntl(fd, F_DUPFD_CLOEXEC, 0); });
    DIR* stream = copy >= 0 ? ::fdopendir(copy) : nullptr;
    if (stream == nullptr)
    {
        if (copy >= 0)
            ::close(copy);
        ::close(fd);
        return false;
    }
    std::string listing;
    while (const dirent* entry = ::readdir(stream))
    {
        if (IsDots(entry->d_name))
            continue;
        listing += static_cast<char>(entry->d_type);
        listing += entry->d_name;
        listing += '\0';
    }
    ::closedir(stream);
    folders.push_back(Folder{fd, std::move(listing), 0, path.size(), id, pseudo});
    ++held;
    return true;
}

// Back to the parent folder, which must still be the folder that was left
// when its descriptor has to be taken again; else its remaining entries
// are given up.
void FolderWalker::Leave()
{
    if (folders.back().fd >= 0)
    {
        ::close(folders.back().fd);
        --held;
    }
    folders.pop_back();
    if (folders.empty())
        return;
    Folder& folder = folders.back();
    path.resize(folder.pathLength);
    if (folder.fd < 0 && !Reopen(folder))
    {
        folder.listing.clear();
        folder.next = 0;
    }
}

bool FolderWalker::Reopen(Folder& folder)
{
    // From the nearest ancestor that holds a descriptor, else from the root.
    size_t base = static_cast<size_t>(&folder - folders.data());
    while (base > 0 && folders[base - 1].fd < 0)
        --base;
    const int from = base > 0 ? folders[base - 1].fd : AT_FDCWD;
    const size_t start = base > 0 ? folders[base - 1].pathLength : 0;
    const int fd = OpenFolder(from, path.substr(start, folder.pathLength - start));
    if (fd < 0)
        return false;
    struct stat status;
    if (::fstat(fd, &status) != 0 || FolderId(status.st_dev, status.st_ino) != folder.id)
    {
        ::close(fd);
        return false;
    }
    folder.fd = fd;
    ++held;
    return true;
}

bool FolderWalker::NextEntry(Folder& folder, unsigned char& type, std::string& name)
{
    if (folder.next >= folder.listing.size())
        return false;
    type = static_cast<unsigned char>(folder.listing[folder.next]);
    name = folder.listing.c_str() + folder.next + 1;
    folder.next += name.size() + 2;
    return true;
}

void FolderWalker::MakeRoom()
{
    if (held >= maxOpen)
        GiveBackOne();
}

bool FolderWalker::GiveBackOne()
{
    for (size_t i = 0; i + 1 < folders.size(); ++i)
    {
        if (folders[i].fd >= 0)
        {
            ::close(folders[i].fd);
            folders[i].fd = -1;
            --held;
            return true;
        }
    }
    return false;
}

int FolderWalker::OpenRetrying(const std::function<int()>& open)
{
    int fd = open();
    while (fd < 0 && (errno == EMFILE || errno == ENFILE) && GiveBackOne())
        fd = open();
    return fd;
}
