// Kept-alive connections and TLS sessions per device, with the device's digest state.
#include "Mirsk/private/DeviceSession.h"

#include <algorithm>

namespace Mirsk::detail {

namespace {

// Keeps what the requests to one device can share: idle channels with their connections, a curl
// share for TLS sessions and DNS results, the last digest challenge and a use count per nonce. The
// pool finds a session by GUID and settings; a request takes a channel out of it, owns it alone
// and gives it back. Pool and session each have a mutex, and where both are held the pool's is
// taken first.
constexpr size_t kMaxNoncesKept = 256;

} // namespace

CChannel::CChannel(const TrustSettings& settings)
    : multi(curl_multi_init()), easy(curl_easy_init()), trust(settings)
{
    if (multi) {
        // One connection per channel: the one of its last transfer.
        curl_multi_setopt(multi.get(), CURLMOPT_MAXCONNECTS, 1L);
    }
}

CDeviceSession::CDeviceSession(SessionKey key) : m_key(std::move(key)), m_share(curl_share_init())
{
    if (!m_share)
        return;
    CURLSH* s = m_share.get();
    // The lock callbacks are set before any data is shared, as channels on several threads use the
    // share at once. They get `this` as user data, so the session must stay at its address.
    curl_share_setopt(s, CURLSHOPT_LOCKFUNC, &CDeviceSession::lockShare);
    curl_share_setopt(s, CURLSHOPT_UNLOCKFUNC, &CDeviceSession::unlockShare);
    curl_share_setopt(s, CURLSHOPT_USERDATA, this);
    curl_share_setopt(s, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
    curl_share_setopt(s, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
}

CDeviceSession::~CDeviceSession()
{
    // The channels use the share: they go first.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_idle.clear();
}

void CDeviceSession::lockShare(CURL*, curl_lock_data data, curl_lock_access, void* self)
{
    // Each kind of data has its own mutex, and the access mode is ignored, so reads lock as
    // exclusively as writes. unlockShare needs the same range test to keep the pairs matched.
    if (data >= 0 && data < CURL_LOCK_DATA_LAST)
        static_cast<CDeviceSession*>(self)->m_shareLocks[data].lock();
}

void CDeviceSession::unlockShare(CURL*, curl_lock_data data, void* self)
{
    if (data >= 0 && data < CURL_LOCK_DATA_LAST)
        static_cast<CDeviceSession*>(self)->m_shareLocks[data].unlock();
}

std::unique_ptr<CChannel> CDeviceSession::takeChannel()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_idle.empty()) {
            // The channel given back last goes out first, as it has been idle the shortest;
            // ownership moves to the caller, so no second request can get it.
            std::unique_ptr<CChannel> channel = std::move(m_idle.back());
            m_idle.pop_back();
            return channel;
        }
    }
    auto channel = std::make_unique<CChannel>(m_key.trust);
    if (!channel->valid())
        return nullptr;
    return channel;
}

void CDeviceSession::giveBack(std::unique_ptr<CChannel> channel)
{
    if (!channel)
        return;
    // Declared before the lock and so destroyed after it: the surplus connection closes with the
    // mutex already free.
    std::unique_ptr<CChannel> surplus;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_idle.push_back(std::move(channel));
    if (m_idle.size() > kMaxIdleChannels) {
        // The one idle longest: its connection is the likeliest to have been closed.
        surplus = std::move(m_idle.front());
        m_idle.erase(m_idle.begin());
    }
}

void CDeviceSession::closeIdle()
{
    std::vector<std::unique_ptr<CChannel>> closing;
    std::lock_guard<std::mutex> lock(m_mutex);
    closing.swap(m_idle);
}

size_t CDeviceSession::idleChannels() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_idle.size();
}

bool CDeviceSession::challenge(DigestChallenge& out) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_challenge)
        return false;
    out = *m_challenge;
    return true;
}

void CDeviceSession::keepChallenge(const DigestChallenge& challenge)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_challenge = challenge;
}

uint32_t CDeviceSession::nextCount(const std::string& nonce)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // A nonce already held goes on counting even when the map is full. A new one arriving with 257
    // held empties the map first and starts at 1.
    if (m_nonceCounts.size() > kMaxNoncesKept && m_nonceCounts.count(nonce) == 0)
        m_nonceCounts.clear();
    return ++m_nonceCounts[nonce];
}

CSessionPool& CSessionPool::instance()
{
    // Never deleted, so threads still running at process exit do not meet a destroyed pool.
    static CSessionPool* const pool = new CSessionPool();
    return *pool;
}

std::shared_ptr<CDeviceSession> CSessionPool::session(const std::string& guid,
                                                      const SessionKey& key)
{
    std::vector<std::shared_ptr<CDeviceSession>> dropped; // ended outside the lock
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = std::find_if(m_sessions.begin(), m_sessions.end(),
                                 [&](const auto& kept) { return kept.first == guid; });
    if (it != m_sessions.end()) {
        if (it->second->key() == key) {
            // Splicing moves the node to the front, which keeps the list in order of last use and
            // leaves the longest unused session at the back to be dropped.
            m_sessions.splice(m_sessions.begin(), m_sessions, it);
            return m_sessions.front().second;
        }
        // Same GUID, other settings: the old session leaves the pool but lives on until the last
        // holder of its pointer lets go.
        dropped.push_back(std::move(it->second));
        m_sessions.erase(it);
    }
    m_sessions.emplace_front(guid, std::make_shared<CDeviceSession>(key));
    std::shared_ptr<CDeviceSession> session = m_sessions.front().second;
    if (m_sessions.size() > kMaxSessions) {
        dropped.push_back(std::move(m_sessions.back().second));
        m_sessions.pop_back();
    }
    return session;
}

void CSessionPool::closeIdle()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto& kept : m_sessions)
        kept.second->closeIdle();
}

size_t CSessionPool::sessionCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_sessions.size();
}

} // namespace Mirsk::detail
