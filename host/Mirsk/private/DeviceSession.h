// What Mirsk keeps of a device between its requests: kept-alive connections, TLS sessions, the
// last digest challenge and the counts of its nonces. Mirsk's own; not for callers.
#pragma once

#include "Mirsk/DigestClient.h"
#include "Mirsk/Trust.h"
#include "Mirsk/private/TrustCheck.h"

#include <curl/curl.h>

#include <cstddef>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace Mirsk::detail {

struct CurlDeleter
{
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct MultiDeleter
{
    void operator()(CURLM* m) const { curl_multi_cleanup(m); }
};
struct ShareDeleter
{
    void operator()(CURLSH* s) const { curl_share_cleanup(s); }
};

// The libcurl state of one request at a time: an easy handle run on a multi handle of its own (so
// that a transfer can be dropped at once when cancelled), whose connection cache keeps the
// connection alive for the next request that takes the channel.
struct CChannel
{
    // A connection idle for longer is not used again: a device (or a router between) may have
    // dropped it without a word, and a request sent into it would wait for its whole time-out.
    static constexpr long kMaxIdleSeconds = 60;

    explicit CChannel(const TrustSettings& trust);
    bool valid() const { return multi && easy; }

    // Declared before the easy handle, so destroyed after it.
    std::unique_ptr<CURLM, MultiDeleter> multi;
    std::unique_ptr<CURL, CurlDeleter> easy;
    CTrustCheck trust; // outlives every transfer of the handle, as libcurl's callbacks need
};

// What a device's connections are bound to: another value of any field is another session, so a
// connection or TLS session made under the old address or trust is never used under the new one.
struct SessionKey
{
    std::string baseUrl;
    std::string user;
    TrustSettings trust;
    bool operator==(const SessionKey& o) const
    {
        return baseUrl == o.baseUrl && user == o.user && trust == o.trust;
    }
};

// One device's session; every member function may be called from any thread.
class CDeviceSession
{
public:
    // Idle channels kept, each with at most one kept-alive connection: requests running at the
    // same time each take their own, and the ones above this are closed when they end.
    static constexpr size_t kMaxIdleChannels = 4;

    explicit CDeviceSession(SessionKey key);
    ~CDeviceSession();
    CDeviceSession(const CDeviceSession&) = delete;
    CDeviceSession& operator=(const CDeviceSession&) = delete;

    const SessionKey& key() const { return m_key; }
    // What every channel of the device sets as CURLOPT_SHARE (null when libcurl could not make it:
    // the channels then keep their own TLS sessions).
    CURLSH* share() const { return m_share.get(); }

    // The channel that was used last (its connection most likely still open), else a new one;
    // null when libcurl cannot make one. The channel goes back with giveBack() when the request
    // ends, or is dropped (a cancelled transfer).
    std::unique_ptr<CChannel> takeChannel();
    void giveBack(std::unique_ptr<CChannel> channel);
    // Closes the idle channels and their connections (the next request connects anew).
    void closeIdle();
    size_t idleChannels() const;

    // The device's last challenge, answered at once by the next request while its nonce lasts.
    bool challenge(DigestChallenge& out) const;
    void keepChallenge(const DigestChallenge& challenge);
    // The next count of `nonce`, for all requests of the device together: a device may hand the
    // same nonce to requests made at the same time, and refuses a count it has seen.
    uint32_t nextCount(const std::string& nonce);

private:
    static void lockShare(CURL*, curl_lock_data data, curl_lock_access, void* self);
    static void unlockShare(CURL*, curl_lock_data data, void* self);

    const SessionKey m_key;
    // The TLS sessions (and name look-ups) the device's channels share; declared before the
    // channels, which must be gone before it is cleaned up.
    std::mutex m_shareLocks[CURL_LOCK_DATA_LAST];
    std::unique_ptr<CURLSH, ShareDeleter> m_share;
    mutable std::mutex m_mutex;
    std::vector<std::unique_ptr<CChannel>> m_idle; // the last one given back at the end
    std::optional<DigestChallenge> m_challenge;
    std::map<std::string, uint32_t> m_nonceCounts;
};

// The sessions of every device by GUID, bounded: the least recently used goes first. A request
// holds its session while it runs, so one dropped meanwhile ends with that request.
class CSessionPool
{
public:
    static constexpr size_t kMaxSessions = 64;

    // Never destroyed: requests may still run on other threads while the process exits.
    static CSessionPool& instance();

    // The device's session, a new one when none is kept or the kept one was made for another key.
    std::shared_ptr<CDeviceSession> session(const std::string& guid, const SessionKey& key);
    void closeIdle();
    size_t sessionCount() const;

private:
    mutable std::mutex m_mutex;
    // Most recently used first.
    std::list<std::pair<std::string, std::shared_ptr<CDeviceSession>>> m_sessions;
};

} // namespace Mirsk::detail
