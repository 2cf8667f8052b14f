#ifndef VIMETRA_FORMATS_IO_FILESOURCE_H
#define VIMETRA_FORMATS_IO_FILESOURCE_H

#include <sys/types.h>

#include <memory>
#include <string>

#include "formats/io/ByteSource.h"

// A regular file, opened once and read with pread. FIFOs, sockets, devices
// and folders are refused without ever blocking: the open does not wait,
// and the type is checked on the opened descriptor, so a path swapped after
// a check cannot make it wait either.
class FileSource : public ByteSource
{
public:
    // The file at path (bytes as the file system has them), or null when it
    // cannot be opened or is not a regular file.
    static std::unique_ptr<FileSource> Open(const std::string& path);
    // The same for name relative to the folder open at descriptor folder,
    // so that a walk opens files at any depth without a working folder.
    static std::unique_ptr<FileSource> OpenAt(int folder, const std::string& name);
    ~FileSource() override;
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;

    uint64_t Size() const override { return size; }
    size_t ReadAt(uint64_t offset, void* buffer, size_t length) override;
    void AdviseSequential(bool sequential) override;
    uint64_t Requests() const override { return requests; }
    // Which file this is: the same pair for every name of it.
    dev_t Device() const { return device; }
    ino_t Inode() const { return inode; }

private:
    FileSource(int descriptor, uint64_t length, dev_t device, ino_t inode);

    const int fd;
    const uint64_t size;
    const dev_t device;
    const ino_t inode;
    uint64_t requests = 0;
};

#endif
