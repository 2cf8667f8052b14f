#include "formats/io/FileSource.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>

std::unique_ptr<FileSource> FileSource::Open(const std::string& path)
{
    return OpenAt(AT_FDCWD, path);
}

std::unique_ptr<FileSource> FileSource::OpenAt(int folder, const std::string& name)
{
    const int fd = ::openat(folder, name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat status;
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size < 0)
    {
        ::close(fd);
        return nullptr;
    }
    // Analysers read headers here and there: no read-ahead of data they
    // never use (megabytes per file on a cold cache). A format that reads a
    // file through asks for it.
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_RANDOM);
    return std::unique_ptr<FileSource>(new FileSource(fd, static_cast<uint64_t>(status.st_size), status.st_dev, status.st_ino));
}

FileSource::FileSource(int descriptor, uint64_t length, dev_t dev, ino_t ino)
    : fd(descriptor), size(length), device(dev), inode(ino)
{
}

FileSource::~FileSource()
{
    ::close(fd);
}

size_t FileSource::ReadAt(uint64_t offset, void* buffer, size_t length)
{
    if (offset >= size)
        return 0;
    if (length > size - offset)
        length = static_cast<size_t>(size - offset);
    size_t done = 0;
    while (done < length)
    {
        ++requests;
        const ssize_t got = ::pread(fd, static_cast<char*>(buffer) + done, length - done,
                                    static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        done += static_cast<size_t>(got);
    }
    return done;
}

void FileSource::AdviseSequential(bool sequential)
{
    // Only advice: a file system that ignores it costs reads, not results.
    ::posix_fadvise(fd, 0, 0, sequential ? POSIX_FADV_SEQUENTIAL : POSIX_FADV_RANDOM);
}
