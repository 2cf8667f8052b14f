/*
 * slowfs: a read-only passthrough file system (libfuse3) that answers each
 * request after a fixed delay, as a file server on a network would: a
 * round trip for every lookup, stat, open, folder read and read. Requests
 * are served by several threads at once, as a server serves several
 * clients' requests, so a client that keeps many requests in flight waits
 * one delay for all of them.
 *
 *   slowfs -o source=DIR,delay_us=2000,max_threads=64[,stats=FILE] MOUNTPOINT [-f]
 *   fusermount3 -u MOUNTPOINT
 *
 * With stats=FILE the requests answered, by kind, are written to FILE
 * when the file system is unmounted ("lookup/getattr 12" lines).
 *
 * Release and flush cost nothing: closing a file opened for reading needs
 * no answer from a server.
 */
#define FUSE_USE_VERSION 31

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <fuse.h>
#include <limits.h>
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <time.h>
#include <unistd.h>

struct options
{
    const char* source;
    unsigned delay_us;
    const char* stats;
};

static struct options options = {NULL, 2000, NULL};

static const struct fuse_opt option_table[] = {
    {"source=%s", offsetof(struct options, source), 0},
    {"delay_us=%u", offsetof(struct options, delay_us), 0},
    {"stats=%s", offsetof(struct options, stats), 0},
    FUSE_OPT_END,
};

enum kind
{
    GETATTR,
    READLINK,
    OPENDIR,
    READDIR,
    OPEN,
    READ,
    STATFS,
    KINDS
};
static const char* const kind_names[KINDS] = {"lookup/getattr", "readlink", "opendir", "readdir",
                                              "open",           "read",     "statfs"};
static unsigned long counts[KINDS];

static void delay_for(enum kind kind)
{
    __atomic_fetch_add(&counts[kind], 1, __ATOMIC_RELAXED);

    struct timespec wait = {options.delay_us / 1000000, (long)(options.delay_us % 1000000) * 1000};
    while (nanosleep(&wait, &wait) != 0 && errno == EINTR)
    {
    }
}

/* The path under the source folder; fails on a path too long for it. */
static int real_path(const char* path, char* out)
{
    const int n = snprintf(out, PATH_MAX, "%s%s", options.source, path);
    return n < 0 || n >= PATH_MAX ? -ENAMETOOLONG : 0;
}

static void* slow_init(struct fuse_conn_info* conn, struct fuse_config* config)
{
    (void)conn;
    /* Inode numbers of the source, so that links to one file show as one. */
    config->use_ino = 1;
    return NULL;
}

static void slow_destroy(void* data)
{
    (void)data;
    if (options.stats == NULL)
        return;
    FILE* out = fopen(options.stats, "w");
    if (out == NULL)
        return;
    for (int kind = 0; kind < KINDS; ++kind)
        fprintf(out, "%s %lu\n", kind_names[kind], counts[kind]);
    fclose(out);
}

static int slow_getattr(const char* path, struct stat* status, struct fuse_file_info* file)
{
    delay_for(GETATTR);
    if (file != NULL)
        return fstat((int)file->fh, status) == 0 ? 0 : -errno;
    char real[PATH_MAX];
    const int bad = real_path(path, real);
    if (bad != 0)
        return bad;
    return lstat(real, status) == 0 ? 0 : -errno;
}

static int slow_readlink(const char* path, char* buffer, size_t size)
{
    delay_for(READLINK);
    char real[PATH_MAX];
    const int bad = real_path(path, real);
    if (bad != 0)
        return bad;
    const ssize_t n = readlink(real, buffer, size - 1);
    if (n < 0)
        return -errno;
    buffer[n] = '\0';
    return 0;
}

static int slow_opendir(const char* path, struct fuse_file_info* file)
{
    delay_for(OPENDIR);
    char real[PATH_MAX];
    const int bad = real_path(path, real);
    if (bad != 0)
        return bad;
    DIR* folder = opendir(real);
    if (folder == NULL)
        return -errno;
    file->fh = (uint64_t)(uintptr_t)folder;
    return 0;
}

static int slow_readdir(const char* path, void* buffer, fuse_fill_dir_t fill, off_t offset,
                        struct fuse_file_info* file, enum fuse_readdir_flags flags)
{
    (void)path;
    (void)offset;
    (void)flags;
    delay_for(READDIR);
    DIR* folder = (DIR*)(uintptr_t)file->fh;
    rewinddir(folder);
    for (struct dirent* entry; (entry = readdir(folder)) != NULL;)
    {
        /* The type only, as a listing gives it: a stat is a request of its own. */
        struct stat status;
        memset(&status, 0, sizeof status);
        status.st_ino = entry->d_ino;
        status.st_mode = (mode_t)(DTTOIF(entry->d_type));
        if (fill(buffer, entry->d_name, &status, 0, 0) != 0)
            break;
    }
    return 0;
}

static int slow_releasedir(const char* path, struct fuse_file_info* file)
{
    (void)path;
    closedir((DIR*)(uintptr_t)file->fh);
    return 0;
}

static int slow_open(const char* path, struct fuse_file_info* file)
{
    delay_for(OPEN);
    if ((file->flags & O_ACCMODE) != O_RDONLY)
        return -EROFS;
    char real[PATH_MAX];
    const int bad = real_path(path, real);
    if (bad != 0)
        return bad;
    const int fd = open(real, O_RDONLY);
    if (fd < 0)
        return -errno;
    file->fh = (uint64_t)fd;
    return 0;
}

static int slow_read(const char* path, char* buffer, size_t size, off_t offset, struct fuse_file_info* file)
{
    (void)path;
    delay_for(READ);
    const ssize_t n = pread((int)file->fh, buffer, size, offset);
    return n < 0 ? -errno : (int)n;
}

static int slow_release(const char* path, struct fuse_file_info* file)
{
    (void)path;
    close((int)file->fh);
    return 0;
}

static int slow_statfs(const char* path, struct statvfs* status)
{
    delay_for(STATFS);
    char real[PATH_MAX];
    const int bad = real_path(path, real);
    if (bad != 0)
        return bad;
    return statvfs(real, status) == 0 ? 0 : -errno;
}

static const struct fuse_operations operations = {
    .getattr = slow_getattr,
    .readlink = slow_readlink,
    .open = slow_open,
    .read = slow_read,
    .statfs = slow_statfs,
    .release = slow_release,
    .opendir = slow_opendir,
    .readdir = slow_readdir,
    .releasedir = slow_releasedir,
    .init = slow_init,
    .destroy = slow_destroy,
};

int main(int argc, char* argv[])
{
    struct fuse_args args = FUSE_ARGS_INIT(argc, argv);
    if (fuse_opt_parse(&args, &options, option_table, NULL) != 0)
        return 1;
    if (options.source == NULL)
    {
        fprintf(stderr, "slowfs: -o source=DIR is needed\n");
        return 1;
    }
    char* source = realpath(options.source, NULL);
    if (source == NULL)
    {
        perror(options.source);
        return 1;
    }
    options.source = source;
    const int status = fuse_main(args.argc, args.argv, &operations, NULL);
    fuse_opt_free_args(&args);
    free(source);
    return status;
}
