/*
 * Claim sets up the cursor and head that Open, the read-ahead hint and the later tag merge work
 * from.
 */
#include "formats/CFormat.h"

#include "formats/tags/AudioFileTags.h"
#include "model/CMediaInfo.h"

CFormat::CFormat(CMediaInfo* record) : info(record)
{
}

CFormat::~CFormat() = default;

bool CFormat::Claim(const FileHead& head)
{
    // Replaces any earlier cursor before Open runs, since Open may read through it.
    file.reset(new SourceCursor(head.source));
    claimed = &head;
    return Open(head);
}

void CFormat::AdviseReadAhead(bool sequential)
{
    // Before Claim there is no cursor, so the hint is dropped.
    if (file)
        file->Source().AdviseSequential(sequential);
}

void CFormat::AddSurroundingTags(uint64_t dataStart, uint64_t end)
{
    TagList around;
    if (claimed != nullptr)
        AudioFileTags::ReadLeading(*claimed, around);
    AudioFileTags::ReadTrailing(file->Source(), dataStart, end, around);
    // The record changes only here, once both ends are gathered.
    AudioFileTags::AddMissing(info->FileTags(), around);
}
