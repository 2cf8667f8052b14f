#ifndef VIMETRA_FORMATS_IO_HTTPSOURCE_H
#define VIMETRA_FORMATS_IO_HTTPSOURCE_H

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include <wx/string.h>

#include "formats/io/ByteSource.h"

class HttpClient;

// A file on a web server, read with HTTP range requests (one easy handle for
// the file, the connections of the client's share). The first request asks
// for kHeadLength bytes, the probe's head and the headers right behind it
// (an MP3's frame search runs past 64 KiB behind its ID3v2 tag), and gives
// the file's length from its Content-Range; every byte received is kept (up
// to kCacheLimit; the head always), so that nothing is asked twice. A miss asks for at least kMinFetch bytes, twice as
// many on each miss that continues the previous one; one near the end of the
// file takes the end, where tags and indexes lie. A server that answers a
// range with the whole file (200) is not downloaded: the transfer stops at
// its first byte. A server that sends more than asked gives only what was
// asked. The first request that fails makes the source fail: Problem() says
// why, in French, and no more requests are made.
class HttpSource : public ByteSource
{
public:
    // "http://" or "https://", the scheme in any case.
    static bool IsUrl(const std::string& argument);

    HttpSource(HttpClient& client, const std::string& url);
    ~HttpSource() override;
    HttpSource(const HttpSource&) = delete;
    HttpSource& operator=(const HttpSource&) = delete;

    uint64_t Size() const override { return size; }
    size_t ReadAt(uint64_t offset, void* buffer, size_t length) override;
    void AdviseSequential(bool sequential) override { this->sequential = sequential; }
    uint64_t Requests() const override { return requests; }

    bool Failed() const { return !problem.empty(); }
    const wxString& Problem() const { return problem; }

    static constexpr size_t kHeadLength = 131072;  // the probe's 64 KiB and what the first headers need
    static constexpr size_t kMinFetch = 65536;
    static constexpr size_t kMaxFetch = 2 << 20;
    static constexpr size_t kCacheLimit = 4 << 20;

    // What one request received; public for the transfer's callbacks.
    struct Transfer;

private:
    // Asks for length bytes at first (the head when the length is not known
    // yet) and keeps them; false when the request failed.
    bool Fetch(uint64_t first, size_t length);
    void Keep(uint64_t first, std::vector<unsigned char> bytes);
    void Fail(const wxString& why);

    HttpClient& client;
    const std::string url;
    void* easy;  // CURL*
    uint64_t size = 0;
    bool sized = false;
    uint64_t requests = 0;
    wxString problem;
    bool sequential = false;
    // The bytes received, by offset; spans never overlap. Offset 0 (the
    // head) stays; the others go oldest first when the limit is reached.
    std::map<uint64_t, std::vector<unsigned char>> spans;
    std::deque<uint64_t> order;
    size_t kept = 0;
    uint64_t lastStart = 0;
    uint64_t lastEnd = 0;
    size_t nextFetch = kMinFetch;
};

#endif
