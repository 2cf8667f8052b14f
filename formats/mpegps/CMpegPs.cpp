#include "formats/mpegps/CMpegPs.h"

#include <vector>

#include "formats/codecs/PesHeader.h"
#include "formats/codecs/PesStreamSet.h"
#include "formats/io/ByteOrder.h"
#include "formats/mpegps/PsPackHeader.h"
#include "model/CMediaInfo.h"

namespace
{
const uint8_t kPrivateStream1 = 0xBD;
const uint8_t kSystemHeader = 0xBB;
const uint8_t kEndCode = 0xB9;

// Where the next start code at packet level (0x000001B9 and above) begins
// at or after from; size when none does. The codes below 0xB9 belong to
// video inside a packet.
size_t NextStartCode(const unsigned char* b, size_t size, size_t from)
{
    for (size_t i = from; i + 4 <= size; ++i)
    {
        if (b[i] == 0 && b[i + 1] == 0 && b[i + 2] == 1 && b[i + 3] >= kEndCode)
            return i;
    }
    return size;
}

// The private stream 1 substreams of DVDs: their ID, then a header of 3
// bytes (frame count, first access unit) before AC-3 and DTS frames, of 6
// bytes before linear PCM samples.
struct Substream
{
    StreamCoding coding;
    size_t header;  // bytes before the payload, the ID included
};

bool FindSubstream(uint8_t id, Substream& found)
{
    if (id >= 0x20 && id <= 0x3F)
        found = Substream{StreamCoding::Subtitle, 1};
    else if (id >= 0x80 && id <= 0x87)
        found = Substream{StreamCoding::Ac3, 4};
    else if (id >= 0x88 && id <= 0x8F)
        found = Substream{StreamCoding::Dts, 4};
    else if (id >= 0xA0 && id <= 0xA7)
        found = Substream{StreamCoding::Lpcm, 7};
    else
        return false;
    return true;
}

const uint32_t kPcmRates[4] = {48000, 96000, 44100, 32000};
const uint32_t kPcmBits[4] = {16, 20, 24, 0};
}

bool CMpegPs::Probe(const FileHead& head)
{
    return PsPackHeader::IsPack(head.bytes, head.length);
}

bool CMpegPs::Open(const FileHead& head)
{
    return Probe(head);
}

void CMpegPs::Packet(const unsigned char* bytes, size_t available, PesStreamSet& streams) const
{
    PesHeader pes;
    if (!pes.Parse(bytes, available))
        return;
    const unsigned char* payload = bytes + pes.payloadOffset;
    size_t size = pes.payloadSize;
    int index = -1;
    if (pes.streamId >= 0xE0 && pes.streamId <= 0xEF)
    {
        index = streams.Add(pes.streamId, StreamCoding::MpegVideo);
    }
    else if (pes.streamId >= 0xC0 && pes.streamId <= 0xDF)
    {
        index = streams.Add(pes.streamId, StreamCoding::MpegAudio);
    }
    else if (pes.streamId == kPrivateStream1 && size > 0)
    {
        Substream substream;
        if (!FindSubstream(payload[0], substream) || size < substream.header)
            return;
        index = streams.Add(uint32_t(payload[0]) << 8 | kPrivateStream1, substream.coding);
        if (substream.coding == StreamCoding::Lpcm)
        {
            // Byte 5: word length (2 bits), rate (2), a reserved bit and
            // the channels less one (3).
            const uint8_t format = payload[5];
            const uint32_t bits = kPcmBits[format >> 6];
            if (bits != 0)
                streams.SetPcm(index, uint16_t((format & 0x07) + 1), kPcmRates[(format >> 4) & 0x03], bits);
        }
        payload += substream.header;
        size -= substream.header;
    }
    streams.PacketStart(index, pes.hasPts, pes.pts, payload, size);
}

void CMpegPs::Walk(const unsigned char* bytes, size_t size, PesStreamSet& streams) const
{
    // From the first pack: a window may start anywhere.
    size_t at = 0;
    while (at + 4 <= size && !PsPackHeader::IsPack(bytes + at, size - at))
        at = NextStartCode(bytes, size, at + 1);
    while (at + 4 <= size)
    {
        const unsigned char* b = bytes + at;
        if (b[0] != 0 || b[1] != 0 || b[2] != 1 || b[3] < kEndCode)
        {
            at = NextStartCode(bytes, size, at + 1);
            continue;
        }
        if (b[3] == 0xBA)
        {
            PsPackHeader pack;
            if (!pack.Parse(b, size - at))
            {
                at = NextStartCode(bytes, size, at + 1);
                continue;
            }
            streams.ClockReference(pack.scr);
            at += pack.length;
            continue;
        }
        if (b[3] == kEndCode)
        {
            at += 4;
            continue;
        }
        if (at + 6 > size)
            break;
        const size_t end = at + 6 + ByteOrder::Be16(b + 4);
        if (b[3] != kSystemHeader)
            Packet(b, (end < size ? end : size) - at, streams);
        at = end;
    }
}

bool CMpegPs::Analyse(AnalysisProgress*)
{
    const uint64_t length = file->Length();
    PesStreamSet streams;
    std::vector<unsigned char> window(static_cast<size_t>(length < kHeadWindow ? length : kHeadWindow));
    window.resize(file->Source().ReadAt(0, window.data(), window.size()));
    Walk(window.data(), window.size(), streams);
    if (length > kHeadWindow)
    {
        // The tail, or what the head did not cover of it.
        const uint64_t start = length - kHeadWindow < kTailWindow ? kHeadWindow : length - kTailWindow;
        window.assign(static_cast<size_t>(length - start), 0);
        window.resize(file->Source().ReadAt(start, window.data(), window.size()));
        streams.BeginTail();
        Walk(window.data(), window.size(), streams);
    }
    return streams.Fill(*info, length, "MPEG-PS Video", "MPEG-PS Audio");
}
