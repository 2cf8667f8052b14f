// Storage throttled to a few MB/s, for a program that cannot be put into a
// cgroup with a read limit (no io controller, no root): loaded with
// LD_PRELOAD, it makes every read from a file under VIMETRA_THROTTLE_DIR
// wait until the process has read no more than VIMETRA_THROTTLE_BPS bytes
// per second (4194304 by default) since its first such read, whether the
// bytes come from the disk or the page cache. Reads of other files, and
// of pipes and sockets (the X connection), are left alone.
//   g++ -O2 -shared -fPIC bench/ThrottleRead.cpp -o throttle-read.so -ldl
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

namespace
{
using Clock = std::chrono::steady_clock;

const int kMaxFd = 65536;
bool throttled[kMaxFd];
std::mutex lock;
bool started = false;
Clock::time_point start;
double bytes = 0;

const char* Prefix()
{
    static const char* prefix = std::getenv("VIMETRA_THROTTLE_DIR");
    return prefix;
}

double Rate()
{
    static const double rate = std::getenv("VIMETRA_THROTTLE_BPS") != nullptr
                                   ? std::atof(std::getenv("VIMETRA_THROTTLE_BPS"))
                                   : 4194304.0;
    return rate;
}

void Mark(int fd, const char* path)
{
    const char* prefix = Prefix();
    if (fd >= 0 && fd < kMaxFd)
        throttled[fd] = prefix != nullptr && path != nullptr && path[0] == '/' &&
                        std::strncmp(path, prefix, std::strlen(prefix)) == 0;
}

// The relative names that openat gets inside a walk count when the walk is
// under the prefix: the folder descriptor's own path is read from /proc.
void MarkAt(int fd, int folder, const char* path)
{
    if (path == nullptr || path[0] == '/' || folder == AT_FDCWD)
    {
        Mark(fd, path);
        return;
    }
    char link[64];
    char where[4096];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", folder);
    const ssize_t n = ::readlink(link, where, sizeof where - 1);
    if (n <= 0)
        return Mark(fd, nullptr);
    where[n] = '\0';
    Mark(fd, where);
}

// Sleeps until the bytes read so far fit the rate.
void Pay(int fd, ssize_t got)
{
    if (got <= 0 || fd < 0 || fd >= kMaxFd || !throttled[fd])
        return;
    Clock::time_point due;
    {
        const std::lock_guard<std::mutex> hold(lock);
        if (!started)
        {
            started = true;
            start = Clock::now();
        }
        bytes += static_cast<double>(got);
        due = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(bytes / Rate()));
    }
    std::this_thread::sleep_until(due);
}

template <class F>
F Real(const char* name)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}
}

extern "C"
{
int open(const char* path, int flags, ...)
{
    static auto real = Real<int (*)(const char*, int, ...)>("open");
    va_list args;
    va_start(args, flags);
    const mode_t mode = (flags & O_CREAT) != 0 ? va_arg(args, mode_t) : 0;
    va_end(args);
    const int fd = real(path, flags, mode);
    Mark(fd, path);
    return fd;
}

int open64(const char* path, int flags, ...)
{
    static auto real = Real<int (*)(const char*, int, ...)>("open64");
    va_list args;
    va_start(args, flags);
    const mode_t mode = (flags & O_CREAT) != 0 ? va_arg(args, mode_t) : 0;
    va_end(args);
    const int fd = real(path, flags, mode);
    Mark(fd, path);
    return fd;
}

int openat(int folder, const char* path, int flags, ...)
{
    static auto real = Real<int (*)(int, const char*, int, ...)>("openat");
    va_list args;
    va_start(args, flags);
    const mode_t mode = (flags & O_CREAT) != 0 ? va_arg(args, mode_t) : 0;
    va_end(args);
    const int fd = real(folder, path, flags, mode);
    MarkAt(fd, folder, path);
    return fd;
}

int openat64(int folder, const char* path, int flags, ...)
{
    static auto real = Real<int (*)(int, const char*, int, ...)>("openat64");
    va_list args;
    va_start(args, flags);
    const mode_t mode = (flags & O_CREAT) != 0 ? va_arg(args, mode_t) : 0;
    va_end(args);
    const int fd = real(folder, path, flags, mode);
    MarkAt(fd, folder, path);
    return fd;
}

ssize_t read(int fd, void* buffer, size_t count)
{
    static auto real = Real<ssize_t (*)(int, void*, size_t)>("read");
    const ssize_t got = real(fd, buffer, count);
    Pay(fd, got);
    return got;
}

ssize_t pread(int fd, void* buffer, size_t count, off_t offset)
{
    static auto real = Real<ssize_t (*)(int, void*, size_t, off_t)>("pread");
    const ssize_t got = real(fd, buffer, count, offset);
    Pay(fd, got);
    return got;
}

ssize_t pread64(int fd, void* buffer, size_t count, off64_t offset)
{
    static auto real = Real<ssize_t (*)(int, void*, size_t, off64_t)>("pread64");
    const ssize_t got = real(fd, buffer, count, offset);
    Pay(fd, got);
    return got;
}

int close(int fd)
{
    static auto real = Real<int (*)(int)>("close");
    if (fd >= 0 && fd < kMaxFd)
        throttled[fd] = false;
    return real(fd);
}
}
