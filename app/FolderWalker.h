#ifndef VIMETRA_APP_FOLDERWALKER_H
#define VIMETRA_APP_FOLDERWALKER_H

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

// Hands regular files to a callback: the file named by an absolute path, or
// with descend set every file below the folder named, depth-first, hidden
// entries included, in the order the file system lists them.
//
// Folders are read through descriptors (openat, fdopendir, fstatat); the
// working folder never changes, so neither PATH_MAX nor the open-file limit
// bounds the depth. At most maxOpenFolders folder descriptors are held (and
// never more than a quarter of the process's open-file limit): past that
// the shallowest are given back, and a folder whose descriptor was given
// back is reopened on the way up by its path from the nearest open
// ancestor, or from the root, and must be the folder that was left, else its
// remaining entries are given up. Each real folder (device and inode) is
// entered once per Run, so links that loop or fan out cannot multiply the
// work. Symbolic links are followed; FIFOs, sockets and devices are passed
// over by their listed or stat type, never opened. An entry listed as a
// regular file is handed over without a stat (it costs a round trip on a
// network file system), so a file with two names in the tree is handed
// over under both: telling them apart by device and inode is for whoever
// opens them (FileScanner reports each real file of a walk once).
class FolderWalker
{
public:
    // folder: a descriptor of the folder that holds name, open during the
    // call; path: the file's absolute path, as reported.
    using Visit = std::function<void(int folder, const std::string& name, const std::string& path)>;

    static constexpr size_t DefaultOpenFolders = 64;

    explicit FolderWalker(Visit visit, size_t maxOpenFolders = DefaultOpenFolders);
    ~FolderWalker();
    FolderWalker(const FolderWalker&) = delete;
    FolderWalker& operator=(const FolderWalker&) = delete;

    // absolute: a path from "/", of any length; trailing '/' are allowed.
    // A regular file is handed over under that path with "." and ".."
    // resolved. "/" itself ("/.", "/x/..") is never walked. A walk follows
    // no link into a folder above the walk, into a pseudo file system
    // (proc, sysfs, devtmpfs, cgroup), or found inside one.
    void Run(const std::string& absolute, bool descend);

    // Ends the walk: called from the visit callback (or between runs), no
    // file is handed over after it, and later runs do nothing.
    void Stop() { stopped = true; }

    // "/x/./a/../b/" as "/x/b": the pieces "." and ".." resolved by name.
    static std::string Lexical(const std::string& absolute);

private:
    using FolderId = std::pair<dev_t, ino_t>;
    struct FolderIdHash
    {
        size_t operator()(const FolderId& id) const;
    };
    struct Folder
    {
        // -1 while given back.
        int fd;
        // The whole listing, read on entering: type byte, name, NUL, ...
        std::string listing;
        size_t next;
        // Length of path up to this folder, its '/' included.
        size_t pathLength;
        FolderId id;
        bool pseudo;  // on a pseudo file system
    };

    void Walk(int parent, const std::string& name);
    bool Enter(int parent, const std::string& name, bool throughLink);
    void Leave();
    bool Reopen(Folder& folder);
    static bool NextEntry(Folder& folder, unsigned char& type, std::string& name);
    // Makes room for one more folder descriptor.
    void MakeRoom();
    // Closes the descriptor of the shallowest folder that holds one, the
    // folder being read excepted; false when there is none.
    bool GiveBackOne();
    // open() retried after giving a folder back when the process is out of
    // descriptors.
    int OpenRetrying(const std::function<int()>& open);

    const Visit visit;
    const size_t maxOpen;
    size_t held = 0;
    bool stopped = false;
    std::string path;
    std::vector<Folder> folders;
    std::unordered_set<FolderId, FolderIdHash> entered;
    std::unordered_set<FolderId, FolderIdHash> above;    // the walk's ancestors
};

#endif
