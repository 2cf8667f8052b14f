#ifndef VIMETRA_FORMATS_PROBEDFILE_H
#define VIMETRA_FORMATS_PROBEDFILE_H

#include "formats/FileHead.h"
#include "formats/io/BlockCache.h"

// A source with its head read: one request for the first bytes, the ID3v2
// tags at the start skipped once. Formats read through Head().source, the
// cache that keeps those bytes.
class ProbedFile
{
public:
    explicit ProbedFile(ByteSource& source);
    ProbedFile(const ProbedFile&) = delete;
    ProbedFile& operator=(const ProbedFile&) = delete;

    const FileHead& Head() const { return head; }

private:
    BlockCache cache;
    FileHead head;
};

#endif
