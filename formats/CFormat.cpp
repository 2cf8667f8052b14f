#include "formats/CFormat.h"

CFormat::CFormat(CMediaInfo* record) : info(record)
{
}

CFormat::~CFormat() = default;

bool CFormat::Claim(const FileHead& head)
{
    file.reset(new SourceCursor(head.source));
    return Open(head);
}

void CFormat::AdviseReadAhead(bool sequential)
{
    if (file)
        file->Source().AdviseSequential(sequential);
}
