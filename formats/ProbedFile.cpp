/*
 * Fills a FileHead through the block cache, so that probing and later reads share one source.
 */
#include "formats/ProbedFile.h"

#include "formats/tags/Id3v2Tag.h"

// cache is declared before head and so is constructed first, ready for head to bind to it and ask
// its size.
ProbedFile::ProbedFile(ByteSource& source)
    : cache(source), head{cache, cache.Size(), nullptr, 0, 0}
{
    const BlockCache::Span bytes = cache.Head(FileHead::kProbeLength);
    head.bytes = bytes.data;
    head.length = bytes.size;
    head.tagEnd = Id3v2Tag::SkipAll(cache);
}
