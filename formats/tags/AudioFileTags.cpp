#include "formats/tags/AudioFileTags.h"

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "formats/FileHead.h"
#include "formats/io/ByteSource.h"
#include "formats/tags/ApeTag.h"
#include "formats/tags/Id3v1Tag.h"
#include "formats/tags/Id3v2Frames.h"
#include "formats/tags/Id3v2Tag.h"
#include "formats/tags/RiffInfoList.h"
#include "model/TagList.h"

void AudioFileTags::ReadLeading(const FileHead& head, TagList& tags)
{
    uint64_t at = 0;
    // Each tag takes its 10-byte header at least.
    while (at + Id3v2Tag::kHeaderSize <= head.length && at < head.tagEnd)
    {
        const uint64_t length = Id3v2Tag::Length(head.bytes + at);
        if (length == 0)
            break;
        const uint64_t available = head.length - at;
        // A second tag behind the first adds only keys the first lacks
        // (ffprobe reads it so; mediainfo takes the second's).
        TagList read;
        Id3v2Frames::Parse(head.bytes + at, static_cast<size_t>(length < available ? length : available), read);
        AddMissing(tags, read);
        at += length;
    }
}

void AudioFileTags::ReadTrailing(ByteSource& source, uint64_t start, uint64_t end, TagList& tags)
{
    if (end < start)
        return;
    TagList trailing;
    Id3v1Tag v1;
    const bool hasV1 = end - start >= Id3v1Tag::kSize && v1.Read(source, end);
    const uint64_t apeEnd = hasV1 ? end - Id3v1Tag::kSize : end;
    unsigned char footer[ApeTag::kFooterSize];
    ApeTag ape;
    if (apeEnd - start >= ApeTag::kFooterSize &&
        source.ReadAt(apeEnd - ApeTag::kFooterSize, footer, sizeof footer) == sizeof footer &&
        ape.ParseFooter(footer, sizeof footer) && ape.size <= apeEnd - start)
    {
        // The size counts the items and the footer.
        const uint64_t items = ape.size - ApeTag::kFooterSize;
        const size_t wanted = static_cast<size_t>(items < kMaxApeBytes ? items : kMaxApeBytes);
        std::unique_ptr<unsigned char[]> bytes(new unsigned char[wanted + 1]);
        const size_t got = source.ReadAt(apeEnd - ape.size, bytes.get(), wanted);
        ape.ParseItems(bytes.get(), got, trailing);
    }
    AddMissing(tags, trailing);
    if (hasV1)
    {
        TagList fields;
        v1.AddTo(fields);
        AddMissing(tags, fields);
    }
}

namespace
{
std::vector<unsigned char> ReadBounded(ByteSource& source, uint64_t at, uint64_t size)
{
    const uint64_t present = at < source.Size() ? std::min(size, source.Size() - at) : 0;
    std::vector<unsigned char> bytes(static_cast<size_t>(std::min<uint64_t>(present, AudioFileTags::kMaxChunkBytes)));
    bytes.resize(source.ReadAt(at, bytes.data(), bytes.size()));
    return bytes;
}
}

void AudioFileTags::ReadId3v2At(ByteSource& source, uint64_t at, uint64_t size, TagList& tags)
{
    const std::vector<unsigned char> bytes = ReadBounded(source, at, size);
    TagList read;
    Id3v2Frames::Parse(bytes.data(), bytes.size(), read);
    AddMissing(tags, read);
}

void AudioFileTags::ReadRiffInfoAt(ByteSource& source, uint64_t at, uint64_t size, TagList& tags)
{
    const std::vector<unsigned char> bytes = ReadBounded(source, at, size);
    RiffInfoList::Parse(bytes.data(), bytes.size(), tags);
}

void AudioFileTags::AddMissing(TagList& to, const TagList& from)
{
    std::set<std::string> present;
    for (const TagList::Entry& entry : to.Entries())
        present.insert(entry.first);
    for (const TagList::Entry& entry : from.Entries())
    {
        if (present.count(entry.first) == 0)
            to.Add(entry.first, entry.second);
    }
}
