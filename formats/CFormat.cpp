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
    FILE* stream = ::fdopen(fd, "rb");
    if (stream == nullptr)
    {
        ::close(fd);
        return false;
    }
    file->Attach(stream, fileName);
    return true;
}
