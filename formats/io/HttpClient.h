#ifndef VIMETRA_FORMATS_IO_HTTPCLIENT_H
#define VIMETRA_FORMATS_IO_HTTPCLIENT_H

#include <mutex>

// What the requests of one scan share: connections kept open per host, DNS
// answers and TLS sessions (one curl share, locked so that sources on
// several threads can use it at once), and the limits every request keeps.
// The scanner owns one; nothing here is global. curl_global_init is the
// program's business, once, before the first client.
class HttpClient
{
public:
    struct Limits
    {
        long connectSeconds = 10;  // to set up a connection (TCP and TLS)
        long stallSeconds = 20;    // a request that receives nothing for this long fails
        long redirects = 8;        // Location headers followed per request
    };

    explicit HttpClient(const Limits& limits);
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    const Limits& GetLimits() const { return limits; }
    // The curl share (CURLSH*), for the easy handles of the sources.
    void* Share() const { return share; }

    // The curl share's locks: one per kind of shared data.
    void Lock(int data);
    void Unlock(int data);

private:
    static constexpr int kLockKinds = 16;  // above CURL_LOCK_DATA_LAST

    const Limits limits;
    void* share;
    std::mutex locks[kLockKinds];
};

#endif
