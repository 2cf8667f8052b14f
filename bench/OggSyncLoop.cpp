// The practical limit of an Ogg scan: libogg's sync layer alone, fed in
// 32 KB reads, finding every page and looking at nothing in it.
//   ogg-sync-loop sync FILE           prints the page count
//   ogg-sync-loop streams N KIND OUT  writes N first pages of KIND (audio or
//                                     text) OGM streams, one serial each
//   ogg-sync-loop endless N OUT       writes an OGM video stream whose one
//                                     packet after the header runs through
//                                     N full pages and never ends
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <ogg/ogg.h>

namespace
{
int Sync(const char* path)
{
    FILE* in = std::fopen(path, "rb");
    if (in == nullptr)
    {
        std::perror(path);
        return 1;
    }
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    ogg_page page;
    unsigned long long pages = 0;
    for (;;)
    {
        const long result = ogg_sync_pageseek(&sync, &page);
        if (result > 0)
        {
            ++pages;
            continue;
        }
        if (result < 0)
            continue;
        char* buffer = ogg_sync_buffer(&sync, 32768);
        const size_t count = std::fread(buffer, 1, 32768, in);
        if (count == 0)
            break;
        ogg_sync_wrote(&sync, static_cast<long>(count));
    }
    ogg_sync_clear(&sync);
    std::fclose(in);
    std::printf("%llu pages\n", pages);
    return 0;
}

void PutLe(unsigned char* out, unsigned long long value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out[i] = static_cast<unsigned char>(value >> (8 * i));
}

void WritePage(FILE* out, ogg_page* page)
{
    std::fwrite(page->header, 1, static_cast<size_t>(page->header_len), out);
    std::fwrite(page->body, 1, static_cast<size_t>(page->body_len), out);
}

// The first page of an OGM stream: its 57-byte header packet.
void WriteHeaderPage(FILE* out, int serial, const char* kind)
{
    // Type 1, stream type, subtype, 100 ns time unit 10^7 (audio) or
    // 400000 (video), 48000 or 1 samples per unit, 2 channels and 48000
    // bytes/s or 64x48 pixels.
    const bool video = std::strcmp(kind, "video") == 0;
    unsigned char packet[57] = {1};
    std::strncpy(reinterpret_cast<char*>(packet + 1), kind, 8);
    std::memcpy(packet + 9, video ? "XVID" : "2000", 4);
    PutLe(packet + 13, 56, 4);
    PutLe(packet + 17, video ? 400000 : 10000000, 8);
    PutLe(packet + 25, video ? 1 : 48000, 8);
    PutLe(packet + 45, video ? 64 : 2, 4);
    PutLe(packet + 49, video ? 48 : 48000, 4);
    ogg_stream_state stream;
    ogg_stream_init(&stream, serial);
    ogg_packet op;
    op.packet = packet;
    op.bytes = sizeof packet;
    op.b_o_s = 1;
    op.e_o_s = 0;
    op.granulepos = 0;
    op.packetno = 0;
    ogg_stream_packetin(&stream, &op);
    ogg_page page;
    while (ogg_stream_flush(&stream, &page) != 0)
        WritePage(out, &page);
    ogg_stream_clear(&stream);
}

int Streams(long count, const char* kind, const char* path)
{
    FILE* out = std::fopen(path, "wb");
    if (out == nullptr)
    {
        std::perror(path);
        return 1;
    }
    for (long serial = 0; serial < count; ++serial)
        WriteHeaderPage(out, static_cast<int>(serial), kind);
    std::fclose(out);
    return 0;
}

int Endless(long count, const char* path)
{
    FILE* out = std::fopen(path, "wb");
    if (out == nullptr)
    {
        std::perror(path);
        return 1;
    }
    WriteHeaderPage(out, 1, "video");
    // 255 segments of 255 bytes: no packet ends on any page.
    static unsigned char header[27 + 255];
    static unsigned char body[255 * 255];
    std::memcpy(header, "OggS", 4);
    header[26] = 255;
    std::memset(header + 27, 255, 255);
    for (long n = 0; n < count; ++n)
    {
        header[5] = n == 0 ? 0 : 1;  // continued
        PutLe(header + 6, ~0ULL, 8);  // granule position -1
        PutLe(header + 14, 1, 4);
        PutLe(header + 18, static_cast<unsigned long long>(n + 1), 4);
        ogg_page page;
        page.header = header;
        page.header_len = sizeof header;
        page.body = body;
        page.body_len = sizeof body;
        ogg_page_checksum_set(&page);
        WritePage(out, &page);
    }
    std::fclose(out);
    return 0;
}
}

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "sync") == 0)
        return Sync(argv[2]);
    if (argc == 5 && std::strcmp(argv[1], "streams") == 0)
        return Streams(std::atol(argv[2]), argv[3], argv[4]);
    if (argc == 4 && std::strcmp(argv[1], "endless") == 0)
        return Endless(std::atol(argv[2]), argv[3]);
    std::fprintf(stderr, "usage: ogg-sync-loop sync FILE | streams N audio|text OUT | endless N OUT\n");
    return 2;
}
