#include "formats/codecs/PesHeader.h"

namespace
{
// Stream IDs whose packets carry no header fields: program stream map,
// padding, private stream 2, ECM, EMM, DSM-CC, H.222.1 type E, directory.
bool HasNoHeader(uint8_t id)
{
    return id == 0xBC || id == 0xBE || id == 0xBF || id == 0xF0 || id == 0xF1 || id == 0xF2 || id == 0xF8 ||
           id == 0xFF;
}

const int kMaxMpeg1Stuffing = 16;
}

uint64_t PesHeader::Timestamp(const unsigned char* p)
{
    return (uint64_t(p[0] >> 1) & 0x07) << 30 | uint64_t(p[1]) << 22 | uint64_t(p[2] >> 1) << 15 |
           uint64_t(p[3]) << 7 | uint64_t(p[4] >> 1);
}

bool PesHeader::Parse(const unsigned char* bytes, size_t available)
{
    if (available < 6 || bytes[0] != 0 || bytes[1] != 0 || bytes[2] != 1 || bytes[3] < 0xBC)
        return false;
    streamId = bytes[3];
    packetLength = static_cast<uint32_t>(bytes[4] << 8 | bytes[5]);
    hasPts = false;
    pts = 0;
    size_t at = 6;
    if (!HasNoHeader(streamId))
    {
        if (at < available && (bytes[at] & 0xC0) == 0x80)
        {
            // MPEG-2: two flag bytes, the header data length, then the
            // optional fields in it, the PTS first.
            if (available < 9)
                return false;
            const size_t end = 9 + size_t(bytes[8]);
            if (end > available)
                return false;
            if ((bytes[7] & 0x80) != 0 && end >= 14)
            {
                hasPts = true;
                pts = Timestamp(bytes + 9);
            }
            at = end;
        }
        else
        {
            // MPEG-1: stuffing bytes, a 2-byte buffer size ('01'), then a
            // PTS ('0010'), a PTS and DTS ('0011') or 0x0F.
            int stuffing = 0;
            while (at < available && bytes[at] == 0xFF && stuffing++ < kMaxMpeg1Stuffing)
                ++at;
            if (at < available && (bytes[at] & 0xC0) == 0x40)
                at += 2;
            if (at >= available)
                return false;
            const int kind = bytes[at] >> 4;
            if (kind == 2 || kind == 3)
            {
                const size_t length = kind == 2 ? 5 : 10;
                if (at + length > available)
                    return false;
                hasPts = true;
                pts = Timestamp(bytes + at);
                at += length;
            }
            else if (bytes[at] == 0x0F)
            {
                ++at;
            }
            else
            {
                return false;
            }
        }
    }
    // The payload ends with the packet, or with what is there.
    const size_t declaredEnd = packetLength == 0 ? available : 6 + size_t(packetLength);
    if (at > declaredEnd)
        return false;
    payloadOffset = at;
    payloadSize = (declaredEnd < available ? declaredEnd : available) - at;
    return true;
}
