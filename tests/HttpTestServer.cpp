#include "tests/HttpTestServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <chrono>
#include <cstring>

namespace
{
constexpr size_t kMaxRequestBytes = 16384;
constexpr int kMaxRequestsPerConnection = 1000;

// Port 0 lets the system pick a free port, which getsockname then reads back into port. On failure
// the result is -1 and port is left as the caller set it.
int Listen(int& port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 64) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    {
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    port = ntohs(address.sin_port);
    return fd;
}

bool SendAll(int fd, const char* data, size_t size, uint64_t* sent = nullptr)
{
    while (size > 0)
    {
        // MSG_NOSIGNAL turns a client that hung up into a failed send; without it SIGPIPE would
        // end the whole test process. One send may take only part of the data, hence the loop.
        const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<size_t>(n);
        // Counted per piece, so the total also holds when a later send fails.
        if (sent != nullptr)
            *sent += static_cast<uint64_t>(n);
    }
    return true;
}

// Finds a header by name, whatever its case, and returns its value without leading spaces, or ""
// when absent. The search starts behind the first CRLF, so the request line is never taken for a
// header.
std::string Header(const std::string& request, const char* name)
{
    const size_t length = std::strlen(name);
    for (size_t at = request.find("\r\n"); at != std::string::npos; at = request.find("\r\n", at + 2))
    {
        const size_t start = at + 2;
        if (request.size() - start > length && strncasecmp(request.c_str() + start, name, length) == 0 &&
            request[start + length] == ':')
        {
            const size_t end = request.find("\r\n", start);
            std::string value = request.substr(start + length + 1, end - start - length - 1);
            value.erase(0, value.find_first_not_of(' '));
            return value;
        }
    }
    return "";
}
}

HttpTestServer::HttpTestServer()
{
    listener = Listen(port);
    if (listener >= 0)
        acceptor = std::thread([this] { Accept(); });
}

HttpTestServer::~HttpTestServer()
{
    {
        // Set under the lock, so a stalled worker cannot miss the notification between testing the
        // flag and going to sleep.
        std::lock_guard<std::mutex> guard(lock);
        stopping = true;
    }
    stopped.notify_all();
    // Wakes the acceptor from its blocking accept. Once it is joined, no connection or worker can
    // be added any more.
    if (listener >= 0)
        ::shutdown(listener, SHUT_RDWR);
    if (acceptor.joinable())
        acceptor.join();
    {
        // Shutting the sockets down wakes workers blocked in recv or send. The lock is released
        // before the joins, since a worker may still need it to finish its answer.
        std::lock_guard<std::mutex> guard(lock);
        for (const int fd : connections)
            ::shutdown(fd, SHUT_RDWR);
    }
    for (std::thread& worker : workers)
        worker.join();
    // Closed only after the joins: a descriptor closed earlier could be reused while a worker
    // still holds its number.
    for (const int fd : connections)
        ::close(fd);
    if (listener >= 0)
        ::close(listener);
}

void HttpTestServer::Add(const std::string& name, const std::string& bytes)
{
    std::lock_guard<std::mutex> guard(lock);
    files[name] = bytes;
}

std::string HttpTestServer::Url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(port) + path;
}

// The key is the path as requested, mode included: "/norange/large.wav" and "/large.wav" have
// separate counts. A path never asked for gives 0.
int HttpTestServer::Requests(const std::string& path) const
{
    std::lock_guard<std::mutex> guard(lock);
    const auto found = counts.find(path);
    return found == counts.end() ? 0 : found->second;
}

int HttpTestServer::AllRequests() const
{
    std::lock_guard<std::mutex> guard(lock);
    int all = 0;
    for (const auto& entry : counts)
        all += entry.second;
    return all;
}

void HttpTestServer::ResetCounts()
{
    std::lock_guard<std::mutex> guard(lock);
    counts.clear();
}

void HttpTestServer::Accept()
{
    while (!stopping)
    {
        const int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
        {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return;
        }
        // A client that sends nothing cannot hold a worker for long.
        timeval timeout{10, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        // The flag is tested and the connection recorded under one lock, so the destructor finds
        // every connection that has a worker.
        std::lock_guard<std::mutex> guard(lock);
        if (stopping)
        {
            ::close(fd);
            return;
        }
        connections.push_back(fd);
        workers.emplace_back([this, fd] { Serve(fd); });
    }
}

// Bytes behind a complete request stay in pending and are tried before the next recv, so requests
// sent back to back are answered in order. The socket is only shut down at the end; the destructor
// closes it.
void HttpTestServer::Serve(int fd)
{
    std::string pending;
    char buffer[4096];
    for (int served = 0; served < kMaxRequestsPerConnection && !stopping;)
    {
        const size_t end = pending.find("\r\n\r\n");
        if (end != std::string::npos)
        {
            // Keeps the CRLF of the last header line, which Header needs to find where that value
            // ends.
            const std::string request = pending.substr(0, end + 2);
            pending.erase(0, end + 4);
            ++served;
            if (!Answer(fd, request))
                break;
            continue;
        }
        // Not the start of an HTTP request (a TLS greeting, say): refused.
        if (!pending.empty() && !(pending[0] >= 'A' && pending[0] <= 'Z'))
        {
            const char* refusal = "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
            SendAll(fd, refusal, std::strlen(refusal));
            break;
        }
        if (pending.size() > kMaxRequestBytes)
            break;
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got <= 0)
            break;
        pending.append(buffer, static_cast<size_t>(got));
    }
    ::shutdown(fd, SHUT_RDWR);
}

bool HttpTestServer::Answer(int fd, const std::string& request)
{
    // "GET /path HTTP/1.1"
    const size_t space = request.find(' ');
    const size_t second = space == std::string::npos ? space : request.find(' ', space + 1);
    if (second == std::string::npos)
        return false;
    const std::string path = request.substr(space + 1, second - space - 1);
    std::string mode;
    std::string name = path.substr(1);
    // The slash is part of the comparison, so a file called "morefile" selects no mode.
    // "/more/a.mp3" gives mode "more" and name "a.mp3".
    for (const char* prefix : {"404", "norange", "more", "loop", "redirect", "stall"})
        if (name.compare(0, std::strlen(prefix) + 1, std::string(prefix) + "/") == 0)
        {
            mode = prefix;
            name.erase(0, mode.size() + 1);
        }
    std::string file;
    bool found;
    {
        // The bytes are copied out so that a slow send does not hold the lock. The request is
        // counted before any answer, so failures and redirects count too.
        std::lock_guard<std::mutex> guard(lock);
        ++counts[path];
        const auto entry = files.find(name);
        found = entry != files.end();
        if (found)
            file = entry->second;
    }
    // Each line in head must end in CRLF. The Content-Length added here tells the client where the
    // body ends while the connection stays open.
    auto reply = [fd](const std::string& head, const std::string& body = "") {
        const std::string message = head + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
        return SendAll(fd, message.data(), message.size());
    };
    if (mode == "stall")
    {
        // Waiting releases the lock, so other workers go on. After 10 s, or sooner at destruction,
        // the connection ends without an answer.
        std::unique_lock<std::mutex> guard(lock);
        stopped.wait_for(guard, std::chrono::seconds(10), [this] { return stopping.load(); });
        return false;
    }
    if (mode == "loop")
        return reply("HTTP/1.1 302 Found\r\nLocation: " + path + "\r\n");
    // A client that follows this adds one count to the redirect's path and another to the plain
    // one.
    if (mode == "redirect")
        return reply("HTTP/1.1 301 Moved Permanently\r\nLocation: /" + name + "\r\n");
    if (mode == "404" || !found)
        return reply("HTTP/1.1 404 Not Found\r\n", "not found");
    if (mode == "norange")
    {
        const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(file.size()) + "\r\n\r\n";
        uint64_t sent = 0;
        const bool whole = SendAll(fd, head.data(), head.size()) && SendAll(fd, file.data(), file.size(), &sent);
        // Holds the body bytes the socket accepted for the latest such request, fewer than the
        // file when the client hung up.
        noRangeSent = sent;
        return whole;
    }
    // "bytes=FIRST-LAST" only, as the clients here send it.
    const std::string range = Header(request, "Range");
    uint64_t first = 0;
    uint64_t last = 0;
    // An open-ended "bytes=5-" fills only one number, so it gets the whole file with status 200,
    // as does a request without Range.
    if (std::sscanf(range.c_str(), "bytes=%" SCNu64 "-%" SCNu64, &first, &last) != 2 || first > last)
        return reply("HTTP/1.1 200 OK\r\n", file);
    if (first >= file.size())
        return reply("HTTP/1.1 416 Range Not Satisfiable\r\nContent-Range: bytes */" + std::to_string(file.size()) +
                     "\r\n");
    if (mode == "more")
        last += 100000;
    // With a file of 1000 bytes, "bytes=0-99" in mode "more" becomes 0-100099 and is cut to 0-999;
    // Content-Range states what is really sent.
    last = std::min<uint64_t>(last, file.size() - 1);
    return reply("HTTP/1.1 206 Partial Content\r\nContent-Range: bytes " + std::to_string(first) + "-" +
                     std::to_string(last) + "/" + std::to_string(file.size()) + "\r\n",
                 file.substr(first, last - first + 1));
}

// Binds a port the system has free and releases it at once, so that a connection to it is refused.
// Gives 0 if no port could be had.
int ClosedPort()
{
    int port = 0;
    const int fd = Listen(port);
    if (fd >= 0)
        ::close(fd);
    return port;
}
