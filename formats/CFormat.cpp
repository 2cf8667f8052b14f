#include "formats/CFormat.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include <wx/ffile.h>

CFormat::CFormat(CMediaInfo* record) : file(new wxFFile), info(record)
{
}

CFormat::~CFormat()
{
    file->Close();
    delete file;
}

bool CFormat::OpenFile(const wxString& fileName)
{
    file->Close();
    const int fd = ::open(fileName.fn_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat status;
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))
    {
        ::close(fd);
        return false;
    }
    // Analysers read headers here and there: no read-ahead of data they
    // never use (megabytes per file on a cold cache). A format that reads a
    // file through asks for it (AdviseReadAhead).
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_RANDOM);
    FILE* stream = ::fdopen(fd, "rb");
    if (stream == nullptr)
    {
        ::close(fd);
        return false;
    }
    file->Attach(stream, fileName);
    return true;
}

void CFormat::AdviseReadAhead(bool sequential)
{
    // Only advice: a file system that ignores it costs reads, not results.
    FILE* stream = file->fp();
    if (stream != nullptr)
        ::posix_fadvise(::fileno(stream), 0, 0, sequential ? POSIX_FADV_SEQUENTIAL : POSIX_FADV_RANDOM);
}
