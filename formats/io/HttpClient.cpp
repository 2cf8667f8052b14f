/*
 * Lets easy handles reuse each other's connections, DNS answers and TLS sessions through one curl
 * share, whose lock callbacks find the client again by the user data pointer and take or release
 * one of its mutexes.
 */
#include "formats/io/HttpClient.h"

#include <curl/curl.h>

static_assert(CURL_LOCK_DATA_LAST <= 16, "one lock per kind of shared data");

namespace
{
void LockShare(CURL*, curl_lock_data data, curl_lock_access, void* client)
{
    static_cast<HttpClient*>(client)->Lock(data);
}

void UnlockShare(CURL*, curl_lock_data data, void* client)
{
    static_cast<HttpClient*>(client)->Unlock(data);
}
}

HttpClient::HttpClient(const Limits& given) : limits(given), share(curl_share_init())
{
    if (share == nullptr)
        return;
    curl_share_setopt(share, CURLSHOPT_LOCKFUNC, LockShare);
    curl_share_setopt(share, CURLSHOPT_UNLOCKFUNC, UnlockShare);
    curl_share_setopt(share, CURLSHOPT_USERDATA, this);
    curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT);
    curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
    curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
}

HttpClient::~HttpClient()
{
    // Every source (easy handle) is gone by now: the share can go.
    if (share != nullptr)
        curl_share_cleanup(share);
}

void HttpClient::Lock(int data)
{
    locks[data >= 0 && data < kLockKinds ? data : 0].lock();
}

void HttpClient::Unlock(int data)
{
    // Picks the slot exactly as Lock does, or another mutex would be released than the one taken:
    // 3 gives locks[3], 16 gives locks[0].
    locks[data >= 0 && data < kLockKinds ? data : 0].unlock();
}
