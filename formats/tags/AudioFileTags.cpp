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

namespace
{
// The bytes of a file up to end: the head's where they lie in it, else
// read from the source a window at a time.
class SourceWindow
{
public:
    SourceWindow(const FileHead& head, uint64_t end) : head(head), source(head.source), end(end) {}
    // The length bytes at offset, or null past the end or on a short read.
    const unsigned char* At(uint64_t offset, size_t length)
    {
        if (offset > end || length > end - offset)
            return nullptr;
        if (offset + length <= head.length)
            return head.bytes + offset;
        if (offset < start || offset + length > start + bytes.size())
        {
            bytes.resize(std::max<size_t>(length, kWindow));
            bytes.resize(source.ReadAt(offset, bytes.data(), bytes.size()));
            start = offset;
            if (bytes.size() < length)
                return nullptr;
        }
        return bytes.data() + (offset - start);
    }

private:
    static constexpr size_t kWindow = 16384;
    const FileHead& head;
    ByteSource& source;
    const uint64_t end;
    uint64_t start = 0;
    std::vector<unsigned char> bytes;
};

// The text and comment frames of an ID3v2 tag longer than the head, as a
// tag of their own: the head's bytes, then each frame behind it read from
// the source, pictures and other frames stepped over unread (writers that
// put the cover first leave the texts behind it). A tag whose headers are
// unsynchronised as a whole (before 2.4) is kept to the head.
std::vector<unsigned char> FramesBehindTheHead(const FileHead& head, uint64_t at, uint64_t length)
{
    const unsigned char* tag = head.bytes + at;
    const size_t present = static_cast<size_t>(head.length - at);
    const unsigned version = tag[3];
    std::vector<unsigned char> copy(tag, tag + present);
    if (version < 2 || version > 4 || ((tag[5] & 0x80) != 0 && version < 4))
        return copy;
    // Walk the frames from the start, copying the whole ones of the head and
    // then the readable ones behind it. The extended header lies in the head.
    const size_t headerSize = Id3v2Frames::HeaderSize(version);
    uint64_t frame = Id3v2Tag::kHeaderSize;
    if ((tag[5] & 0x40) != 0 && version >= 3 && present >= Id3v2Tag::kHeaderSize + 4)
        frame += Id3v2Frames::ExtendedHeaderSize(version, tag + Id3v2Tag::kHeaderSize);
    SourceWindow window(head, at + length);
    if (frame > present)
        return copy;
    size_t kept = static_cast<size_t>(frame);  // bytes of the copy up to the last whole frame
    size_t frames = 0;
    uint64_t copiedBehind = 0;
    while (frame + headerSize <= length && frames++ < Id3v2Frames::kMaxTags * 4)
    {
        const unsigned char* h = window.At(at + frame, headerSize);
        Id3v2Frames::FrameHeader header;
        if (h == nullptr || !Id3v2Frames::ReadFrameHeader(h, version, header) ||
            header.size > length - frame - headerSize)
            break;
        const uint64_t next = frame + headerSize + header.size;
        if (next <= present)
        {
            kept = static_cast<size_t>(next);
        }
        else if (header.read && header.size <= AudioFileTags::kMaxFrameBehind &&
                 copiedBehind + header.size <= AudioFileTags::kMaxBytesBehind)
        {
            if (kept < copy.size())
                copy.resize(kept);
            const std::vector<unsigned char> frameHeader(h, h + headerSize);
            const unsigned char* data = window.At(at + frame + headerSize, static_cast<size_t>(header.size));
            if (data == nullptr)
                break;
            copy.insert(copy.end(), frameHeader.begin(), frameHeader.end());
            copy.insert(copy.end(), data, data + header.size);
            kept = copy.size();
            copiedBehind += header.size;
        }
        frame = next;
    }
    copy.resize(kept);
    // The copy's own size, in the 7-bit bytes of the header.
    const size_t body = copy.size() - Id3v2Tag::kHeaderSize;
    for (int i = 0; i < 4; ++i)
        copy[6 + i] = static_cast<unsigned char>(body >> (7 * (3 - i)) & 0x7F);
    return copy;
}
}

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
        if (length <= available)
        {
            Id3v2Frames::Parse(head.bytes + at, static_cast<size_t>(length), read);
        }
        else
        {
            const std::vector<unsigned char> frames = FramesBehindTheHead(head, at, length);
            Id3v2Frames::Parse(frames.data(), frames.size(), read);
        }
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
