#include "formats/CFormat.h"

#include <wx/ffile.h>

CFormat::CFormat(CMediaInfo* record) : file(new wxFFile), info(record)
{
}

CFormat::~CFormat()
{
    file->Close();
    delete file;
}
