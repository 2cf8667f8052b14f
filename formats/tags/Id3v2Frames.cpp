#include "formats/tags/Id3v2Frames.h"

#include <cstring>
#include <string>
#include <vector>

#include "formats/io/ByteOrder.h"
#include "formats/tags/Id3Genre.h"
#include "formats/tags/Id3v2Tag.h"
#include "formats/tags/TagText.h"
#include "model/TagList.h"

namespace
{
// Frame ID (2.3 and 2.4, then 2.2) -> common key.
const struct
{
    const char* id;
    const char* shortId;
    const char* key;
} kKeys[] = {
    {"TIT2", "TT2", TagKey::Title},       {"TPE1", "TP1", TagKey::Artist},   {"TALB", "TAL", TagKey::Album},
    {"TPE2", "TP2", TagKey::AlbumArtist}, {"TYER", "TYE", TagKey::Date},     {"TDRC", nullptr, TagKey::Date},
    {"TRCK", "TRK", TagKey::Track},       {"TPOS", "TPA", TagKey::Disc},     {"TCON", "TCO", TagKey::Genre},
    {"COMM", "COM", TagKey::Comment},     {"TCOM", "TCM", TagKey::Composer}, {"TSSE", "TSS", TagKey::Encoder},
};

std::string KeyOf(const std::string& id)
{
    for (const auto& k : kKeys)
    {
        if (id == k.id || (k.shortId != nullptr && id == k.shortId))
            return k.key;
    }
    return id;
}

// Bytes with every FF 00 pair made FF (unsynchronisation undone).
std::vector<unsigned char> Resynchronised(const unsigned char* bytes, size_t size)
{
    std::vector<unsigned char> out;
    out.reserve(size);
    for (size_t i = 0; i < size; ++i)
    {
        out.push_back(bytes[i]);
        if (bytes[i] == 0xFF && i + 1 < size && bytes[i + 1] == 0)
            ++i;
    }
    return out;
}

uint32_t SyncSafe(const unsigned char* p)
{
    return static_cast<uint32_t>(p[0] & 0x7F) << 21 | static_cast<uint32_t>(p[1] & 0x7F) << 14 |
           static_cast<uint32_t>(p[2] & 0x7F) << 7 | (p[3] & 0x7F);
}

bool IsIdByte(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// The texts of a frame's data in one encoding, split at their terminators.
class EncodedText
{
public:
    EncodedText(unsigned char encoding, const unsigned char* bytes, size_t size)
        : encoding(encoding), bytes(bytes), size(size)
    {
    }

    bool Wide() const { return encoding == 1 || encoding == 2; }

    // The text from at up to its terminator (or the end); at moves behind
    // the terminator.
    std::string Next(size_t& at) const
    {
        const size_t unit = Wide() ? 2 : 1;
        size_t end = at;
        while (end + unit <= size && !(bytes[end] == 0 && (unit == 1 || bytes[end + 1] == 0)))
            end += unit;
        const size_t length = (end <= size ? end : size) - at;
        std::string text = Decode(bytes + at, end + unit <= size ? length : size - at);
        at = end + unit <= size ? end + unit : size;
        return text;
    }

private:
    std::string Decode(const unsigned char* p, size_t n) const
    {
        switch (encoding)
        {
        case 0: return TagText::FromLatin1(p, n);
        // UTF-16 without a byte order mark: little-endian, as the writers
        // that leave it out (Windows ones) store it.
        case 1: return TagText::FromUtf16(p, n, false);
        case 2: return TagText::FromUtf16(p, n, true);
        default: return TagText::FromUtf8(p, n);
        }
    }

    unsigned char encoding;
    const unsigned char* bytes;
    size_t size;
};

class FrameReader
{
public:
    explicit FrameReader(TagList& tags) : tags(tags) {}

    void Frame(const std::string& id, const unsigned char* data, size_t size)
    {
        // The encoding byte, and one more at least.
        if (size < 2 || data[0] > 3)
            return;
        const EncodedText text(data[0], data + 1, size - 1);
        size_t at = 0;
        if (id == "TXXX" || id == "TXX")
        {
            const std::string description = text.Next(at);
            Values(description.empty() ? id : description, text, at);
        }
        else if (id == "COMM" || id == "COM")
        {
            // A 3-byte language, a short description, the text.
            if (size < 4)
                return;
            const EncodedText comment(data[0], data + 4, size - 4);
            const std::string description = comment.Next(at);
            Values(description.empty() ? std::string(TagKey::Comment) : description, comment, at);
        }
        else if (id[0] == 'T')
        {
            Values(KeyOf(id), text, at);
        }
    }

    bool Full() const { return tags.Size() >= limit; }
    void SetLimit(size_t n) { limit = n; }

private:
    // Each text from at on is a value (ID3v2.4 separates values with a
    // terminator); empty ones are dropped.
    void Values(const std::string& key, const EncodedText& text, size_t at)
    {
        const bool genre = key == TagKey::Genre;
        size_t last = static_cast<size_t>(-1);
        while (at != last && !Full())
        {
            last = at;
            std::string value = text.Next(at);
            if (!value.empty())
                tags.Add(key, genre ? Id3Genre::FromTcon(value) : value);
        }
    }

    TagList& tags;
    size_t limit = 0;
};
}

uint64_t Id3v2Frames::ExtendedHeaderSize(unsigned version, const unsigned char* body)
{
    return version == 3 ? uint64_t(ByteOrder::Be32(body)) + 4 : SyncSafe(body);
}

bool Id3v2Frames::ReadFrameHeader(const unsigned char* h, unsigned version, FrameHeader& frame)
{
    const size_t idSize = version == 2 ? 3 : 4;
    for (size_t i = 0; i < idSize; ++i)
        if (!IsIdByte(h[i]))
            return false;
    frame.id.assign(reinterpret_cast<const char*>(h), idSize);
    if (version == 2)
        frame.size = ByteOrder::Be24(h + 3);
    else if (version == 3)
        frame.size = ByteOrder::Be32(h + 4);
    else if ((h[4] | h[5] | h[6] | h[7]) & 0x80)
        frame.size = ByteOrder::Be32(h + 4);  // written as a plain number by some writers
    else
        frame.size = SyncSafe(h + 4);
    frame.read = frame.id[0] == 'T' || frame.id == "COMM" || frame.id == "COM";
    return true;
}

bool Id3v2Frames::Parse(const unsigned char* bytes, size_t size, TagList& tags)
{
    if (size < Id3v2Tag::kHeaderSize || Id3v2Tag::Length(bytes) == 0)
        return false;
    const unsigned version = bytes[3];
    const unsigned char flags = bytes[5];
    if (version < 2 || version > 4)
        return true;  // a tag, of a version whose frames are not known
    // 2.2: flag 0x40 is compression, which no scheme was ever given for.
    if (version == 2 && (flags & 0x40) != 0)
        return true;
    size_t bodySize = SyncSafe(bytes + 6);
    if (bodySize > size - Id3v2Tag::kHeaderSize)
        bodySize = size - Id3v2Tag::kHeaderSize;
    const unsigned char* body = bytes + Id3v2Tag::kHeaderSize;
    // Before 2.4 unsynchronisation covers the whole body, frame headers
    // included; in 2.4 it is each frame's data (the header flag says that
    // every frame has it).
    const bool wholeUnsync = (flags & 0x80) != 0;
    std::vector<unsigned char> resync;
    if (wholeUnsync && version < 4)
    {
        resync = Resynchronised(body, bodySize);
        body = resync.data();
        bodySize = resync.size();
    }
    size_t at = 0;
    if ((flags & 0x40) != 0 && version >= 3)
    {
        if (bodySize < 4)
            return true;
        const uint64_t extended = ExtendedHeaderSize(version, body);
        if (extended > bodySize)
            return true;
        at = static_cast<size_t>(extended);
    }

    FrameReader reader(tags);
    reader.SetLimit(tags.Size() + kMaxTags);
    const size_t headerSize = HeaderSize(version);
    // Each frame takes its header at least: the loop ends within the body.
    while (at + headerSize <= bodySize && !reader.Full())
    {
        const unsigned char* h = body + at;
        FrameHeader frame;
        if (!ReadFrameHeader(h, version, frame))
            break;  // padding, or bytes that are no frame
        const std::string& id = frame.id;
        const uint64_t frameSize = frame.size;
        at += headerSize;
        // A frame that claims to reach past the tag ends the frames.
        if (frameSize > bodySize - at)
            break;
        const unsigned char* data = body + at;
        size_t dataSize = static_cast<size_t>(frameSize);
        at += dataSize;

        bool skip = false;
        bool frameUnsync = false;
        if (version == 3)
        {
            const unsigned char format = h[9];
            skip = (format & 0xC0) != 0;
            if ((format & 0x20) != 0 && dataSize > 0)
            {
                ++data;
                --dataSize;
            }
        }
        else if (version == 4)
        {
            const unsigned char format = h[9];
            skip = (format & 0x0C) != 0;
            frameUnsync = (format & 0x02) != 0 || wholeUnsync;
            if ((format & 0x40) != 0 && dataSize > 0)
            {
                ++data;
                --dataSize;
            }
            if ((format & 0x01) != 0)
            {
                if (dataSize < 4)
                    continue;
                data += 4;
                dataSize -= 4;
            }
        }
        // Only text frames and comments are read: the rest is never copied.
        if (skip || !frame.read)
            continue;
        if (frameUnsync)
        {
            const std::vector<unsigned char> plain = Resynchronised(data, dataSize);
            reader.Frame(id, plain.data(), plain.size());
        }
        else
        {
            reader.Frame(id, data, dataSize);
        }
    }
    return true;
}
