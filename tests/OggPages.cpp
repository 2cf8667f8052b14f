#include "OggPages.h"

#include <ogg/ogg.h>

namespace OggPages
{
void PutLe(std::string& out, uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>(i < 8 ? (value >> (8 * i)) & 0xFF : 0);
}

std::string Page(uint32_t serial, uint32_t pageNo, unsigned char flags, int64_t granule,
                 const std::vector<std::string>& packets, bool unfinished, unsigned char version)
{
    std::string lacing;
    std::string body;
    for (size_t i = 0; i < packets.size(); ++i)
    {
        size_t size = packets[i].size();
        for (; size >= 255; size -= 255)
            lacing += static_cast<char>(255);
        if (!(unfinished && i + 1 == packets.size()))
            lacing += static_cast<char>(size);
        body += packets[i];
    }
    std::string header = "OggS";
    header += static_cast<char>(version);
    header += static_cast<char>(flags);
    PutLe(header, static_cast<uint64_t>(granule), 8);
    PutLe(header, serial, 4);
    PutLe(header, pageNo, 4);
    PutLe(header, 0, 4);
    header += static_cast<char>(lacing.size());
    header += lacing;

    ogg_page page;
    page.header = reinterpret_cast<unsigned char*>(&header[0]);
    page.header_len = static_cast<long>(header.size());
    page.body = reinterpret_cast<unsigned char*>(&body[0]);
    page.body_len = static_cast<long>(body.size());
    ogg_page_checksum_set(&page);
    return header + body;
}

std::string VorbisId(int channels, uint32_t rate, int32_t nominal)
{
    std::string p = "\x01vorbis";
    PutLe(p, 0, 4);
    p += static_cast<char>(channels);
    PutLe(p, rate, 4);
    PutLe(p, 0, 4);
    PutLe(p, static_cast<uint32_t>(nominal), 4);
    PutLe(p, 0, 4);
    p += '\xB8';
    p += '\x01';
    return p;
}
}
