/*
 * Serves reads at any offset of a web file from spans of bytes kept in memory, and fills the gaps
 * with HTTP range requests. The constructor sets up the easy handle and fetches the head, which
 * gives the length that later reads are clamped to. ReadAt copies from the spans and, at a gap,
 * picks a range and calls Fetch; curl then feeds OnHeader and OnBody, which fill a Transfer that
 * Fetch judges before Keep stores its bytes. None of this state is locked, so one source serves
 * one thread at a time.
 */
#include "formats/io/HttpSource.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <utility>

#include "formats/io/HttpClient.h"

// Lives on Fetch's stack for one curl_easy_perform: OnHeader fills the range fields, OnBody the
// bytes and the problem, and Fetch reads them once curl returns.
struct HttpSource::Transfer
{
    CURL* easy;
    uint64_t first;
    size_t asked;
    std::vector<unsigned char> bytes;
    // The Content-Range of the last response received (redirects have
    // theirs): "bytes first-last/total", total "*" when unknown.
    bool range = false;
    uint64_t rangeFirst = 0;
    uint64_t rangeLast = 0;
    bool totalKnown = false;
    uint64_t total = 0;
    // Set at the first byte of the body: what will be taken of it.
    bool started = false;
    size_t expected = 0;
    bool cutShort = false;  // more came than asked: the transfer was stopped
    wxString problem;
};

namespace
{
// The prefix must be in lower case, since only the text is folded; the length is checked first
// because curl's header lines are not null-terminated.
bool StartsWithNoCase(const char* text, size_t length, const char* prefix)
{
    const size_t n = std::strlen(prefix);
    if (length < n)
        return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i])
            return false;
    return true;
}

// Digits at text[at...], at most 19 of them (no overflow); false when none.
bool Number(const std::string& text, size_t& at, uint64_t& value)
{
    const size_t start = at;
    // Nineteen nines still fit in 64 bits, a twentieth digit might not. It stays unread, so a
    // range start that long fails the test for '-' behind it.
    value = 0;
    while (at < text.size() && at - start < 19 && text[at] >= '0' && text[at] <= '9')
        value = value * 10 + static_cast<uint64_t>(text[at++] - '0');
    return at > start;
}

wxString StatusProblem(long code)
{
    const wchar_t* meaning = nullptr;
    switch (code)
    {
    case 400: meaning = L"requête refusée"; break;
    case 401: meaning = L"authentification requise"; break;
    case 403: meaning = L"accès interdit"; break;
    case 404: meaning = L"fichier introuvable"; break;
    case 410: meaning = L"fichier supprimé"; break;
    case 416: meaning = L"plage refusée"; break;
    case 500: meaning = L"erreur interne du serveur"; break;
    case 502: meaning = L"passerelle en erreur"; break;
    case 503: meaning = L"service indisponible"; break;
    case 504: meaning = L"passerelle sans réponse"; break;
    default: break;
    }
    wxString text = wxString::Format(L"le serveur répond %ld", code);
    if (meaning != nullptr)
        text += wxString(L" (") + meaning + L")";
    return text;
}

wxString NoRangeProblem()
{
    return L"le serveur ne répond pas aux requêtes partielles (Range) : le fichier n'est pas téléchargé en entier";
}

wxString CurlProblem(CURLcode code, CURL* easy, const HttpClient::Limits& limits)
{
    switch (code)
    {
    case CURLE_COULDNT_RESOLVE_HOST: return L"hôte introuvable";
    case CURLE_COULDNT_CONNECT: return L"connexion impossible (refusée ou hôte injoignable)";
    case CURLE_OPERATION_TIMEDOUT:
    {
        // Before the request could go (TCP and TLS not set up): the
        // connection's limit; after: the stall's.
        curl_off_t ready = 0;
        if (curl_easy_getinfo(easy, CURLINFO_PRETRANSFER_TIME_T, &ready) != CURLE_OK || ready == 0)
            return wxString::Format(L"délai de connexion dépassé (%ld s)", limits.connectSeconds);
        return wxString::Format(L"le serveur ne répond plus (rien reçu pendant %ld s)", limits.stallSeconds);
    }
    case CURLE_TOO_MANY_REDIRECTS: return wxString::Format(L"trop de redirections (plus de %ld)", limits.redirects);
    case CURLE_PEER_FAILED_VERIFICATION: return L"certificat du serveur refusé (TLS)";
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_USE_SSL_FAILED: return L"échec de la connexion sécurisée (TLS)";
    case CURLE_UNSUPPORTED_PROTOCOL: return L"protocole non pris en charge (seuls http et https le sont)";
    case CURLE_URL_MALFORMAT: return L"adresse mal formée";
    case CURLE_GOT_NOTHING: return L"le serveur a fermé la connexion sans répondre";
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR: return L"connexion interrompue";
    case CURLE_PARTIAL_FILE: return L"réponse incomplète du serveur";
    case CURLE_WEIRD_SERVER_REPLY: return L"réponse illisible du serveur";
    default: return wxString::Format(L"erreur réseau (curl %d)", static_cast<int>(code));
    }
}

// Each header line of each response, redirects included.
size_t OnHeader(char* data, size_t size, size_t count, void* user)
{
    HttpSource::Transfer& t = *static_cast<HttpSource::Transfer*>(user);
    const size_t length = size * count;
    if (StartsWithNoCase(data, length, "http/"))
    {
        // A status line opens a new response: what a redirect said of its range must not pass for
        // the final answer's.
        t.range = false;
        t.totalKnown = false;
    }
    else if (StartsWithNoCase(data, length, "content-range:"))
    {
        // "bytes 0-65535/1234567", or "bytes */1234567" with a 416.
        const std::string line(data + 14, length - 14);
        size_t at = line.find_first_not_of(" \t");
        if (at == std::string::npos || line.compare(at, 6, "bytes ") != 0)
            return length;
        at += 6;
        // For "bytes 0-65535/1234567" this ends with first 0, last 65535 and total 1234567. A "*"
        // in place of the range sets the total alone, and a "*" as the total leaves totalKnown
        // false. Lines of another form still return length, as a smaller count would make curl
        // abort.
        uint64_t first = 0;
        uint64_t last = 0;
        if (Number(line, at, first) && at < line.size() && line[at] == '-' && Number(line, ++at, last) &&
            last >= first)
        {
            t.range = true;
            t.rangeFirst = first;
            t.rangeLast = last;
        }
        else if (at < line.size() && line[at] == '*')
            ++at;
        else
            return length;
        if (at < line.size() && line[at] == '/')
            t.totalKnown = Number(line, ++at, t.total);
    }
    return length;
}

// The body: checked at its first byte, taken up to what was asked.
size_t OnBody(char* data, size_t size, size_t count, void* user)
{
    HttpSource::Transfer& t = *static_cast<HttpSource::Transfer*>(user);
    const size_t length = size * count;
    if (!t.started)
    {
        t.started = true;
        long code = 0;
        curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &code);
        if (code == 200)
            t.problem = NoRangeProblem();
        else if (code >= 400)
            t.problem = StatusProblem(code);
        else if (code != 206)
            t.problem = wxString::Format(L"réponse inattendue du serveur (%ld)", code);
        else if (!t.range || t.rangeFirst != t.first)
            t.problem = L"le serveur répond par une autre plage que celle demandée";
        // Taking 0 bytes of a block makes curl end the transfer; Fetch looks at problem before the
        // curl result, so this reason is the one reported.
        if (!t.problem.empty())
            return 0;
        // Both ends of a Content-Range count, hence the 1: a range of 0-999 is 1000 bytes.
        const uint64_t sent = t.rangeLast - t.rangeFirst + 1;
        t.expected = sent < t.asked ? static_cast<size_t>(sent) : t.asked;
        t.bytes.reserve(t.expected);
    }
    // expected is never below bytes.size(), so the difference cannot wrap. With 131072 expected
    // and 120000 held, a block of 16384 gives 11072; returning less than length stops curl with
    // CURLE_WRITE_ERROR, which Fetch accepts because cutShort is set.
    const size_t take = std::min(length, t.expected - t.bytes.size());
    t.bytes.insert(t.bytes.end(), data, data + take);
    if (take < length)
        t.cutShort = true;
    return take;
}
}

bool HttpSource::IsUrl(const std::string& argument)
{
    const char* text = argument.c_str();
    return StartsWithNoCase(text, argument.size(), "http://") || StartsWithNoCase(text, argument.size(), "https://");
}

HttpSource::HttpSource(HttpClient& owner, const std::string& address)
    : client(owner), url(address), easy(curl_easy_init())
{
    CURL* handle = static_cast<CURL*>(easy);
    if (handle == nullptr || client.Share() == nullptr)
    {
        Fail(L"bibliothèque réseau indisponible");
        return;
    }
    const HttpClient::Limits& limits = client.GetLimits();
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle, CURLOPT_SHARE, static_cast<CURLSH*>(client.Share()));
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(handle, CURLOPT_MAXREDIRS, limits.redirects);
    curl_easy_setopt(handle, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_2TLS));
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, limits.connectSeconds);
    // A stall: less than one byte a second for stallSeconds.
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, limits.stallSeconds);
    curl_easy_setopt(handle, CURLOPT_USERAGENT, "vimetra");
    curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, OnBody);
    Fetch(0, kHeadLength);
}

HttpSource::~HttpSource()
{
    if (easy != nullptr)
        curl_easy_cleanup(static_cast<CURL*>(easy));
}

void HttpSource::Fail(const wxString& why)
{
    // The first reason wins; a non-empty problem is also what Failed() tests, so why must not be
    // empty.
    if (problem.empty())
        problem = why;
}

bool HttpSource::Fetch(uint64_t first, size_t length)
{
    if (Failed())
        return false;
    CURL* handle = static_cast<CURL*>(easy);
    Transfer t;
    t.easy = handle;
    t.first = first;
    t.asked = length;
    // The last offset is inclusive: 131072 bytes from 0 are "0-131071". That takes 1 off, so
    // length must not be 0.
    const std::string range = std::to_string(first) + "-" + std::to_string(first + length - 1);
    curl_easy_setopt(handle, CURLOPT_RANGE, range.c_str());
    curl_easy_setopt(handle, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &t);
    ++requests;
    const CURLcode result = curl_easy_perform(handle);
    long code = 0;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &code);
    if (!t.problem.empty())
    {
        Fail(t.problem);
        return false;
    }
    if (result != CURLE_OK && !(result == CURLE_WRITE_ERROR && t.cutShort))
    {
        Fail(CurlProblem(result, handle, client.GetLimits()));
        return false;
    }
    if (!t.started)
    {
        // No body: an empty file ("416, bytes */0") is a file of no bytes;
        // anything else is an error of its own.
        if (code == 416 && !sized && t.totalKnown && t.total == 0)
        {
            sized = true;
            return true;
        }
        Fail(code >= 400 ? StatusProblem(code) : code == 200 ? NoRangeProblem()
                                                               : wxString::Format(L"réponse vide du serveur (%ld)", code));
        return false;
    }
    if (!t.totalKnown)
    {
        Fail(L"le serveur ne donne pas la longueur du fichier");
        return false;
    }
    // Kept spans came from a file of the old length; mixing them with bytes of another would give
    // a file that never existed.
    if (sized && t.total != size)
    {
        Fail(L"le fichier a changé de longueur sur le serveur pendant la lecture");
        return false;
    }
    // The head's answer may be shorter (a short file); later ones never are.
    const uint64_t wanted = std::min<uint64_t>(length, t.total > first ? t.total - first : 0);
    // A 5000-byte file answers the head's 131072 with 5000 bytes, and wanted is 5000. ReadAt
    // counts on the byte it missed being there after a successful Fetch; without it the loop could
    // ask for the same byte again and again.
    if (t.bytes.size() < wanted)
    {
        Fail(L"réponse incomplète du serveur");
        return false;
    }
    size = t.total;
    sized = true;
    if (!t.bytes.empty())
        Keep(first, std::move(t.bytes));
    return true;
}

// kept counts the bytes in spans; order holds the start of each span but the head, oldest first.
// With the head's 131072 bytes and one span of 2097152, another 2097152 would make 4325376, above
// the limit of 4194304, so the older span is erased.
void HttpSource::Keep(uint64_t first, std::vector<unsigned char> bytes)
{
    // Room for the new span: older spans go, never the head.
    while (kept + bytes.size() > kCacheLimit && !order.empty())
    {
        const auto old = spans.find(order.front());
        order.pop_front();
        if (old != spans.end())
        {
            kept -= old->second.size();
            spans.erase(old);
        }
    }
    kept += bytes.size();
    if (first != 0)
        order.push_back(first);
    // Taken before the move below, which leaves bytes empty. ReadAt compares both with its next
    // miss to see whether reads follow on.
    lastStart = first;
    lastEnd = first + bytes.size();
    spans.emplace(first, std::move(bytes));
}

size_t HttpSource::ReadAt(uint64_t offset, void* buffer, size_t length)
{
    // After a failed first request size is 0 and nothing is read; after a later failure the spans
    // kept still serve reads, up to the first gap.
    if (offset >= size || length == 0)
        return 0;
    if (length > size - offset)
        length = static_cast<size_t>(size - offset);
    unsigned char* out = static_cast<unsigned char*>(buffer);
    size_t done = 0;
    while (done < length)
    {
        const uint64_t at = offset + done;
        // The span at or before at, and the one after it.
        auto next = spans.upper_bound(at);
        uint64_t gapStart = 0;
        if (next != spans.begin())
        {
            const auto& [start, bytes] = *std::prev(next);
            const uint64_t end = start + bytes.size();
            if (at < end)
            {
                const size_t got = static_cast<size_t>(std::min<uint64_t>(end - at, length - done));
                std::memcpy(out + done, bytes.data() + (at - start), got);
                done += got;
                continue;
            }
            gapStart = end;
        }
        // The gap runs from the end of the span before to the start of the one after, or to the
        // file's end; a request stays inside it, so spans do not overlap.
        const uint64_t gapEnd = next != spans.end() ? next->first : size;
        // A miss: at least what is asked, more when reads follow on from the
        // last request (forwards or backwards), the end when it is near.
        const bool followsOn = at == lastEnd || at + (length - done) == lastStart;
        // In a long file read on from the head, the misses ask for 131072 bytes, then 262144 and
        // so on up to 2097152; a jump elsewhere falls back to 65536 unless sequential is set.
        nextFetch = followsOn || sequential ? std::min(nextFetch * 2, kMaxFetch) : kMinFetch;
        const uint64_t want = std::min<uint64_t>(std::max<uint64_t>(length - done, nextFetch), kMaxFetch);
        uint64_t first = at;
        uint64_t last = std::min(gapEnd, at + want);
        // When the request reaches the gap's end, its start moves back to use the full size. In a
        // file of 1000000 bytes with only the head kept, a read of 128 bytes at 999872 asks for
        // 65536 bytes from 934464; gapStart stops the move at bytes already kept.
        if (last == gapEnd)
            first = std::max(gapStart, gapEnd > want ? gapEnd - want : 0);
        // A rest shorter than 65536 bytes is taken too, so that no small request is left for the
        // end; the request may then be longer than kMaxFetch.
        if (gapEnd == size && size - last < kMinFetch)
            last = size;
        first = std::min(first, at);
        if (!Fetch(first, static_cast<size_t>(last - first)))
            break;
    }
    return done;
}
