// The simulator's connections, guarded: every request head bounded in lines and bytes, a deadline
// for the whole request that a client sending a byte at a time cannot push back, a cap on open
// connections that sheds the longest-waiting idle or slow one first, one thread per connection (a
// slow client holds only its own), and each answer sent in one write with TCP_NODELAY.
#pragma once

#include <httplib.h>
#include <openssl/ssl.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace devicesim {

struct ConnectionLimits
{
    size_t maxHeadBytes = 16 * 1024; // request line and headers together
    size_t maxHeadLines = 100;       // request line and header lines together
    std::chrono::milliseconds requestDeadline{10000}; // first byte to the last byte of the body
    std::chrono::milliseconds idleTimeout{5000};      // between requests of a kept-alive connection
    std::chrono::milliseconds writeTimeout{5000};
    size_t maxConnections = 256;
};

// The open connections and what each is doing; sheds one when a new one would go over the cap.
class ConnectionGate
{
public:
    enum class State
    {
        Idle,    // waiting for a request
        Reading, // reading a request head
        Busy     // its head is read: the request is being served
    };
    explicit ConnectionGate(size_t maxConnections) : m_max(maxConnections) {}

    // False when every connection is busy at the cap: the new one is closed unserved.
    bool admit(int fd);
    void setState(int fd, State state);
    void leave(int fd);
    size_t open() const;

private:
    struct Entry
    {
        State state = State::Idle;
        std::chrono::steady_clock::time_point since; // admitted, or its last answer sent

    };
    mutable std::mutex m_mutex;
    std::map<int, Entry> m_entries;
    size_t m_max;
};

// cpp-httplib's request handling on a stream of ours: the limits above apply to what it reads.
class GuardedServer : public httplib::Server
{
public:
    // `tlsContext`: serve TLS with it (owned by the caller), or plain HTTP when null.
    GuardedServer(ConnectionLimits limits, SSL_CTX* tlsContext, const std::atomic<bool>& stopping);
    ~GuardedServer() override;

    bool is_valid() const override;
    // After binding: a backlog for bursts of connections (cpp-httplib listens with 5, so a burst
    // would wait for SYN retries of a second each).
    void widenBacklog();
    // Connections open now (tests and the log).
    size_t openConnections() const { return m_gate.open(); }
    // Connections accepted since the start, and the TLS ones among them that resumed a session
    // (the stats: whether clients keep their connections and TLS sessions).
    uint64_t acceptedConnections() const { return m_accepted.load(); }
    uint64_t resumedTlsSessions() const { return m_resumedTls.load(); }
    // Sends what the calling thread's connection has buffered of its answer (a fault that resets
    // the connection part-way through an answer, from the answer's content provider).
    static void flushCurrentAnswer();

private:
    bool process_and_close_socket(socket_t sock) override;

    ConnectionLimits m_limits;
    SSL_CTX* m_tls;
    const std::atomic<bool>& m_stopping;
    ConnectionGate m_gate;
    std::atomic<uint64_t> m_accepted{0};
    std::atomic<uint64_t> m_resumedTls{0};
};

// True while the calling thread's request was refused by the guard (its log line is the guard's).
bool refusedByGuard();

} // namespace devicesim
