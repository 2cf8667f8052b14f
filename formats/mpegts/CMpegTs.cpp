/*
 * Recognises a transport stream by sync bytes at a regular distance and reports the elementary
 * streams that its program tables name. Open stores the place of the first packet and the stride,
 * which the later steps rely on. Analyse reads a window at the head, where ReadTables must run
 * first: it registers the streams in a PesStreamSet and collects the clock PIDs that ReadStreams
 * looks up. A longer file gets another ReadStreams over its tail, using the tables from the head.
 * Both readers get their packets from EachPacket.
 */
#include "formats/mpegts/CMpegTs.h"

#include <algorithm>

#include "formats/codecs/PesHeader.h"
#include "formats/codecs/PesStreamSet.h"
#include "formats/mpegts/TsPacket.h"
#include "formats/mpegts/TsSection.h"
#include "model/CMediaInfo.h"

namespace
{
const uint8_t kSyncByte = 0x47;
// Tried in this order. With 192, each step holds four bytes besides the 188-byte packet.
const size_t kStrides[2] = {188, 192};
const uint16_t kPatPid = 0x0000;

// What a stream type, and for private data its descriptors, say the
// stream holds; false for anything not reported.
bool CodingOf(const TsSection::Stream& stream, StreamCoding& coding)
{
    switch (stream.type)
    {
    case 0x01: case 0x02: coding = StreamCoding::MpegVideo; return true;
    case 0x1B: coding = StreamCoding::H264; return true;
    case 0x24: coding = StreamCoding::Hevc; return true;
    case 0x03: case 0x04: coding = StreamCoding::MpegAudio; return true;
    case 0x0F: coding = StreamCoding::AacAdts; return true;
    case 0x11: coding = StreamCoding::AacLatm; return true;
    case 0x81: coding = StreamCoding::Ac3; return true;
    case 0x87: coding = StreamCoding::Eac3; return true;
    case 0x82: case 0x85: case 0x86: case 0x8A: coding = StreamCoding::Dts; return true;
    case 0x90: coding = StreamCoding::Subtitle; return true;  // PGS
    // Type 0x06 says only that the data is private, so it alone goes on to the descriptors below.
    case 0x06: break;
    default: return false;
    }
    // Private data: DVB's AC-3 (0x6A), enhanced AC-3 (0x7A), DTS (0x7B) and
    // subtitling (0x59) descriptors, or a registration descriptor.
    for (uint8_t tag : stream.tags)
    {
        // The first tag that matches decides; the registration counts only when none does.
        switch (tag)
        {
        case 0x6A: coding = StreamCoding::Ac3; return true;
        case 0x7A: coding = StreamCoding::Eac3; return true;
        case 0x7B: coding = StreamCoding::Dts; return true;
        case 0x59: coding = StreamCoding::Subtitle; return true;
        default: break;
        }
    }
    switch (stream.registration)
    {
    case 0x41432D33: coding = StreamCoding::Ac3; return true;   // "AC-3"
    case 0x45414333: coding = StreamCoding::Eac3; return true;  // "EAC3"
    case 0x44545331: case 0x44545332: case 0x44545333: coding = StreamCoding::Dts; return true;  // "DTS1".."DTS3"
    default: return false;
    }
}

// A section being gathered from the packets of one PID.
struct SectionBuffer
{
    uint16_t pid;
    std::vector<unsigned char> bytes;
    // Set when a section starts, cleared when it is complete or too long. While false,
    // continuation packets are dropped, because the beginning they belong to is not in bytes.
    bool active;
};
}

// Tries every start within one stride, since the head may begin inside a packet. The outputs are
// written only on success.
bool CMpegTs::FindLayout(const unsigned char* bytes, size_t size, uint64_t fileSize, size_t& offset, size_t& stride)
{
    for (size_t candidate : kStrides)
    {
        for (size_t first = 0; first < candidate && first < size; ++first)
        {
            if (bytes[first] != kSyncByte)
                continue;
            // Whole packets in the file behind first, and in the head.
            const uint64_t inFile = fileSize > first ? (fileSize - first) / candidate : 0;
            const size_t wanted = static_cast<size_t>(std::min<uint64_t>(kSyncRun, inFile));
            // A single 0x47 turns up by chance in other data, so at least three packets are
            // required. A file of 500 bytes holds 500 / 188 = 2 and is refused; one of 600 bytes
            // holds 3, with sync bytes expected at 0, 188 and 376.
            if (wanted < 3)
                continue;
            size_t run = 1;
            // A head that ends before the run is full leaves run below wanted, which refuses this
            // start as well.
            while (run < wanted && first + run * candidate < size && bytes[first + run * candidate] == kSyncByte)
                ++run;
            if (run == wanted)
            {
                offset = first;
                stride = candidate;
                return true;
            }
        }
    }
    return false;
}

bool CMpegTs::Probe(const FileHead& head)
{
    size_t offset = 0;
    size_t stride = 0;
    return FindLayout(head.bytes, head.length, head.size, offset, stride);
}

// The same search as Probe, but the result stays in the members that EachPacket and Analyse use.
bool CMpegTs::Open(const FileHead& head)
{
    return FindLayout(head.bytes, head.length, head.size, packetOffset, packetStride);
}

// Calls visit with each packet that parses and a pointer to its sync byte, from which
// payloadOffset counts. The loop asks for a packet's size rather than a stride, so a last packet
// without the extra bytes of a 192-byte step is still visited.
void CMpegTs::EachPacket(const unsigned char* bytes, size_t size, size_t offset,
                         const std::function<void(const TsPacket&, const unsigned char*)>& visit) const
{
    size_t at = offset;
    while (at + TsPacket::kSize <= size)
    {
        TsPacket packet;
        if (packet.Parse(bytes + at))
        {
            visit(packet, bytes + at);
            at += packetStride;
            continue;
        }
        if (bytes[at] == kSyncByte)
        {
            // In step, but an errored or malformed packet.
            at += packetStride;
            continue;
        }
        // Lost step: the next sync byte that another follows one packet on.
        ++at;
        // Where the place one stride on lies beyond the window, the sync byte alone is accepted;
        // otherwise the last packet could not be found again.
        while (at + TsPacket::kSize <= size &&
               !(bytes[at] == kSyncByte && (at + packetStride >= size || bytes[at + packetStride] == kSyncByte)))
            ++at;
    }
}

// Begins with a buffer for the association table alone; each map PID that this table names gets a
// buffer of its own, so sections interleaved in the stream do not mix.
void CMpegTs::ReadTables(const unsigned char* bytes, size_t size, PesStreamSet& streams)
{
    std::vector<SectionBuffer> buffers;
    buffers.reserve(kMaxPrograms + 1);  // complete() holds a reference while the PAT adds maps
    buffers.push_back(SectionBuffer{kPatPid, {}, false});
    std::vector<uint16_t> mapsRead;
    auto complete = [&](SectionBuffer& buffer) {
        TsSection section;
        buffer.active = false;
        if (!section.Parse(buffer.bytes.data(), buffer.bytes.size()))
            return;
        if (buffer.pid == kPatPid && section.table == 0x00)
        {
            for (uint16_t pid : section.programMaps)
            {
                const bool known = std::any_of(buffers.begin(), buffers.end(),
                                               [pid](const SectionBuffer& b) { return b.pid == pid; });
                // Passes with at most kMaxPrograms buffers present, so the push fills no more than
                // the kMaxPrograms + 1 places reserved, and references to the elements stay valid.
                if (!known && buffers.size() <= kMaxPrograms)
                    buffers.push_back(SectionBuffer{pid, {}, false});
            }
            return;
        }
        // Maps repeat within the window and come again in the second pass. Only the first one read
        // on a PID counts, so its clock PID and streams are not added again.
        if (section.table != 0x02 || std::find(mapsRead.begin(), mapsRead.end(), buffer.pid) != mapsRead.end())
            return;
        mapsRead.push_back(buffer.pid);
        // 0x1FFF means that the program has no clock reference.
        if (section.pcrPid != 0x1FFF)
            pcrPids.push_back(section.pcrPid);
        for (const TsSection::Stream& stream : section.streams)
        {
            StreamCoding coding;
            if (CodingOf(stream, coding))
                streams.Add(stream.pid, coding);
        }
    };
    // Twice: the map tables may come before the association table.
    for (int pass = 0; pass < 2; ++pass)
    {
        EachPacket(bytes, size, packetOffset, [&](const TsPacket& packet, const unsigned char* raw) {
            for (size_t i = 0; i < buffers.size(); ++i)
            {
                SectionBuffer& buffer = buffers[i];
                if (buffer.pid != packet.pid || packet.payloadSize == 0)
                    continue;
                const unsigned char* payload = raw + packet.payloadOffset;
                size_t count = packet.payloadSize;
                if (packet.unitStart)
                {
                    // The pointer field: bytes that end the section before.
                    const size_t pointer = payload[0];
                    // With 184 payload bytes and a pointer of 10, the section starts at byte 11
                    // and 173 bytes remain. A pointer that leaves nothing behind it makes the
                    // packet useless here.
                    if (1 + pointer >= count)
                        return;
                    payload += 1 + pointer;
                    count -= 1 + pointer;
                    buffer.bytes.clear();
                    buffer.active = true;
                }
                if (!buffer.active)
                    return;
                buffer.bytes.insert(buffer.bytes.end(), payload, payload + count);
                const size_t length = TsSection::Length(buffer.bytes.data(), buffer.bytes.size());
                // A length of 0 means going on gathering, as does one larger than the bytes held
                // so far. An oversized one gives the section up until the next unit start.
                if (length > TsSection::kMaxLength)
                    buffer.active = false;
                else if (length != 0 && buffer.bytes.size() >= length)
                    complete(buffers[i]);
                return;
            }
        });
    }
}

void CMpegTs::ReadStreams(const unsigned char* bytes, size_t size, size_t offset, PesStreamSet& streams) const
{
    EachPacket(bytes, size, offset, [&](const TsPacket& packet, const unsigned char* raw) {
        // Comes before the payload test, as a packet may carry a clock value and no payload.
        // Clocks on PIDs that no map named are ignored.
        if (packet.hasPcr && std::find(pcrPids.begin(), pcrPids.end(), packet.pid) != pcrPids.end())
            streams.ClockReference(packet.pcr);
        if (packet.payloadSize == 0)
            return;
        const int index = streams.Find(packet.pid);
        if (index < 0)
            return;
        const unsigned char* payload = raw + packet.payloadOffset;
        // Only a packet that starts a unit has a PES header; the others continue the data of the
        // stream and are passed on whole.
        if (!packet.unitStart)
        {
            streams.Payload(index, payload, packet.payloadSize);
            return;
        }
        PesHeader pes;
        if (pes.Parse(payload, packet.payloadSize))
            streams.PacketStart(index, pes.hasPts, pes.pts, payload + pes.payloadOffset, pes.payloadSize);
    });
}

bool CMpegTs::Analyse(AnalysisProgress*)
{
    if (packetStride == 0)  // Open found no packets
        return false;
    const uint64_t length = file->Length();
    PesStreamSet streams;
    std::vector<unsigned char> window(static_cast<size_t>(length < kHeadWindow ? length : kHeadWindow));
    // Shrinks the window to what was read, so that a short read leaves no zero bytes to be walked
    // as packets.
    window.resize(file->Source().ReadAt(0, window.data(), window.size()));
    ReadTables(window.data(), window.size(), streams);
    ReadStreams(window.data(), window.size(), packetOffset, streams);
    if (length > kHeadWindow)
    {
        // Never reaches back into the head, so no packet data is counted twice. If the head were
        // 1000 bytes and the tail 400, a file of 1200 would go on at 1000 and one of 2000 at 1600.
        const uint64_t start = length - kHeadWindow < kTailWindow ? kHeadWindow : length - kTailWindow;
        window.assign(static_cast<size_t>(length - start), 0);
        window.resize(file->Source().ReadAt(start, window.data(), window.size()));
        // The packets keep their step from the file's start.
        const size_t offset = static_cast<size_t>((packetOffset + packetStride - start % packetStride) % packetStride);
        // With a stride of 188, packetOffset 0 and start 1000, the window begins 60 bytes into a
        // packet, so offset is 128, and 1128 is 6 * 188. The tail must be announced before its
        // packets are fed in.
        streams.BeginTail();
        ReadStreams(window.data(), window.size(), offset, streams);
    }
    return streams.Fill(*info, length, "MPEG-TS Video", "MPEG-TS Audio");
}
