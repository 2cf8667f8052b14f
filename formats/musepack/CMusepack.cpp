#include "formats/musepack/CMusepack.h"

#include "formats/codecs/AudioStreamRecord.h"
#include "formats/musepack/MusepackSv7Header.h"
#include "formats/musepack/MusepackSv8Header.h"
#include "formats/tags/TrailingTags.h"

namespace
{
// "SH" comes first; a few packets of another kind before it are stepped
// over, a file of nothing but packets is not walked.
const int kMaxPackets = 16;
// An "SH" payload is a dozen bytes or two; one that claims more is read
// this far.
const size_t kHeaderCap = 256;
const size_t kPacketHead = 2 + 9;  // key and the longest size

bool IsKey(unsigned char c)
{
    return c >= 'A' && c <= 'Z';
}
}

bool CMusepack::Probe(const FileHead& head)
{
    // SV7 and its variants: "MP+" then a version whose low nibble is 7
    // (SV4 to SV6 files have no signature at all).
    return head.HasBehindTags("MPCK", 4) || head.HasBehindTags("MP+", 3);
}

bool CMusepack::Open(const FileHead& head)
{
    start = head.tagEnd;
    return Probe(head);
}

bool CMusepack::Analyse(AnalysisProgress*)
{
    unsigned char signature[4];
    AudioStreamRecord record;
    const bool sv8 = file->Source().ReadAt(start, signature, 4) == 4 && signature[3] == 'K';
    if (!(sv8 ? ReadSv8(record) : ReadSv7(record)))
        return false;
    const uint64_t length = file->Length();
    record.bitsPerSecond =
        AudioStreamRecord::BitsOver(length - start - TrailingTags::Size(file->Source(), start, length), record.seconds);
    record.Fill(*info, "Musepack Audio", file->Length());
    AddSurroundingTags(start, length);
    return true;
}

bool CMusepack::ReadSv7(AudioStreamRecord& record)
{
    unsigned char bytes[MusepackSv7Header::kSize];
    MusepackSv7Header header;
    if (!header.Parse(bytes, file->Source().ReadAt(start, bytes, sizeof bytes)))
        return false;
    record.codec = "Musepack SV7";
    record.channels = 2;
    record.sampleRate = header.sampleRate;
    record.seconds = static_cast<double>(header.Samples()) / header.sampleRate;
    return true;
}

bool CMusepack::ReadSv8(AudioStreamRecord& record)
{
    uint64_t position = start + 4;
    for (int packet = 0; packet < kMaxPackets; ++packet)
    {
        unsigned char head[kPacketHead];
        const size_t got = file->Source().ReadAt(position, head, sizeof head);
        uint64_t size = 0;
        const size_t sizeBytes = got < 3 ? 0 : MusepackSv8Header::Varint(head + 2, got - 2, size);
        if (sizeBytes == 0 || !IsKey(head[0]) || !IsKey(head[1]) || size < 2 + sizeBytes)
            return false;
        const uint64_t payloadSize = size - 2 - sizeBytes;
        if (head[0] == 'S' && head[1] == 'H')
        {
            unsigned char payload[kHeaderCap];
            const size_t wanted = payloadSize < kHeaderCap ? static_cast<size_t>(payloadSize) : kHeaderCap;
            MusepackSv8Header header;
            if (file->Source().ReadAt(position + 2 + sizeBytes, payload, wanted) != wanted ||
                !header.Parse(payload, wanted))
                return false;
            record.codec = "Musepack SV8";
            record.channels = static_cast<uint16_t>(header.channels);  // 16 at most
            record.sampleRate = header.sampleRate;
            record.seconds = static_cast<double>(header.Samples()) / header.sampleRate;
            return true;
        }
        // Audio or the end before any stream header: no stream to tell.
        if ((head[0] == 'A' && head[1] == 'P') || (head[0] == 'S' && head[1] == 'E'))
            return false;
        position += size;
    }
    return false;
}
