#ifndef VIMETRA_TESTS_HTTPTESTSERVER_H
#define VIMETRA_TESTS_HTTPTESTSERVER_H

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// An HTTP/1.1 server on 127.0.0.1 (a port of its own) for the tests, serving
// files held in memory with one byte range per request, keep-alive, and a
// count of the requests per path. The first part of a path chooses how it
// answers:
//   /NAME            the file, 206 for a range
//   /404/NAME        404
//   /norange/NAME    200 and the whole file, whatever the range
//   /more/NAME       206 with 100,000 bytes more than asked (within the file)
//   /loop/NAME       302 to itself
//   /redirect/NAME   301 to /NAME
//   /stall/NAME      nothing, until the client gives up or the server stops
// Anything that is not an HTTP request (a TLS greeting) gets a 400 and the
// connection closed. Every wait is bounded; the destructor stops it all.
class HttpTestServer
{
public:
    HttpTestServer();
    ~HttpTestServer();
    HttpTestServer(const HttpTestServer&) = delete;
    HttpTestServer& operator=(const HttpTestServer&) = delete;

    void Add(const std::string& name, const std::string& bytes);
    // "http://127.0.0.1:PORT" + path.
    std::string Url(const std::string& path) const;
    int Port() const { return port; }
    // Requests for path (as requested, "/more/NAME"), and all requests.
    int Requests(const std::string& path) const;
    int AllRequests() const;
    void ResetCounts();
    // Bytes of the last /norange/ body that went out before the client
    // closed the connection, and that body's length.
    uint64_t NoRangeBytesSent() const { return noRangeSent; }

private:
    void Accept();
    void Serve(int connection);
    bool Answer(int connection, const std::string& request);

    int listener = -1;
    int port = 0;
    std::atomic<bool> stopping{false};
    std::atomic<uint64_t> noRangeSent{0};
    mutable std::mutex lock;
    std::condition_variable stopped;
    std::map<std::string, std::string> files;
    std::map<std::string, int> counts;
    std::vector<int> connections;
    std::vector<std::thread> workers;
    std::thread acceptor;
};

// A port of 127.0.0.1 that nothing listens on (bound, then closed).
int ClosedPort();

#endif
