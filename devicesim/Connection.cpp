// The guarded connections of the simulator (see Connection.h).
#include "Connection.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>
#include <vector>

namespace devicesim {

using Clock = std::chrono::steady_clock;

namespace {

// How often a wait looks at the stop flag.
constexpr int kPollStepMs = 50;
// An answer up to this size goes out in one write; a larger one (a streamed body) in pieces.
constexpr size_t kWriteBlock = 256 * 1024;

thread_local bool t_refused = false;

std::string addressOf(const sockaddr_storage& a, int& port)
{
    char buf[INET6_ADDRSTRLEN] = {0};
    port = -1;
    if (a.ss_family == AF_INET) {
        const auto* in = reinterpret_cast<const sockaddr_in*>(&a);
        inet_ntop(AF_INET, &in->sin_addr, buf, sizeof buf);
        port = ntohs(in->sin_port);
    } else if (a.ss_family == AF_INET6) {
        const auto* in6 = reinterpret_cast<const sockaddr_in6*>(&a);
        inet_ntop(AF_INET6, &in6->sin6_addr, buf, sizeof buf);
        port = ntohs(in6->sin6_port);
    }
    return buf;
}

// One connection as cpp-httplib reads and writes it.
class GuardedStream : public httplib::Stream
{
public:
    GuardedStream(int fd, SSL* ssl, const ConnectionLimits& limits, ConnectionGate& gate,
                  const std::atomic<bool>& stopping)
        : m_fd(fd), m_ssl(ssl), m_limits(limits), m_gate(gate), m_stopping(stopping)
    {
    }

    // Waits up to the idle time-out for the first byte of the next request; then its deadline
    // starts.
    bool nextRequest()
    {
        m_gate.setState(m_fd, ConnectionGate::State::Idle);
        if (!flush())
            return false;
        if (!buffered() && !fill(Clock::now() + m_limits.idleTimeout))
            return false;
        m_deadline = Clock::now() + m_limits.requestDeadline;
        m_headBytes = m_headLines = m_lineBytes = 0;
        m_headDone = false;
        m_gate.setState(m_fd, ConnectionGate::State::Reading);
        return true;
    }
    bool refused() const { return m_refused; }

    bool is_readable() const override { return buffered() > 0 || (m_ssl && SSL_pending(m_ssl)); }
    bool is_writable() const override { return !m_refused && !m_broken; }

    ssize_t read(char* ptr, size_t size) override
    {
        if (m_refused || m_broken)
            return -1;
        // What was written so far (a "100 Continue") goes out before the client is waited for.
        if (!m_out.empty() && !flush())
            return -1;
        if (!buffered() && !fill(m_deadline)) {
            if (m_timedOut && !m_headDone)
                refuse(408, "Request Timeout");
            return -1;
        }
        size_t n = std::min(size, buffered());
        if (!m_headDone)
            n = std::min(n, countHead(n));
        if (m_refused)
            return -1;
        std::memcpy(ptr, m_in.data() + m_inPos, n);
        m_inPos += n;
        return static_cast<ssize_t>(n);
    }

    ssize_t write(const char* ptr, size_t size) override
    {
        if (m_refused) // cpp-httplib's own 400 after the guard's refusal: not sent
            return static_cast<ssize_t>(size);
        if (m_broken)
            return -1;
        m_out.append(ptr, size);
        if (m_out.size() >= kWriteBlock && !flush())
            return -1;
        return static_cast<ssize_t>(size);
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override
    {
        sockaddr_storage a{};
        socklen_t len = sizeof a;
        if (getpeername(m_fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
            ip = addressOf(a, port);
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override
    {
        sockaddr_storage a{};
        socklen_t len = sizeof a;
        if (getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
            ip = addressOf(a, port);
    }
    socket_t socket() const override { return m_fd; }

    // Sends what is buffered; false when the client does not take it in time.
    bool flush()
    {
        size_t sent = 0;
        while (sent < m_out.size() && !m_broken) {
            const size_t left = m_out.size() - sent;
            ssize_t n;
            int want = POLLOUT;
            if (m_ssl) {
                n = SSL_write(m_ssl, m_out.data() + sent, static_cast<int>(left));
                if (n <= 0) {
                    const int e = SSL_get_error(m_ssl, static_cast<int>(n));
                    if (e != SSL_ERROR_WANT_READ && e != SSL_ERROR_WANT_WRITE) {
                        m_broken = true;
                        break;
                    }
                    want = e == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT;
                }
            } else {
                n = ::send(m_fd, m_out.data() + sent, left, MSG_NOSIGNAL);
                if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
                    m_broken = true;
                    break;
                }
            }
            if (n > 0) {
                sent += static_cast<size_t>(n);
                continue;
            }
            if (!waitFor(want, Clock::now() + m_limits.writeTimeout)) {
                m_broken = true;
                break;
            }
        }
        m_out.clear();
        return !m_broken;
    }

    // The TLS handshake, within the deadline of a request.
    bool handshake()
    {
        const auto until = Clock::now() + m_limits.requestDeadline;
        for (;;) {
            const int r = SSL_accept(m_ssl);
            if (r == 1)
                return true;
            const int e = SSL_get_error(m_ssl, r);
            if (e != SSL_ERROR_WANT_READ && e != SSL_ERROR_WANT_WRITE)
                return false;
            if (!waitFor(e == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT, until))
                return false;
        }
    }

private:
    size_t buffered() const { return m_inLen - m_inPos; }

    // How many of the next `n` buffered bytes still belong to an acceptable head; refuses the
    // request once the head grows over a limit.
    size_t countHead(size_t n)
    {
        for (size_t i = 0; i < n; ++i) {
            const char c = m_in[m_inPos + i];
            if (++m_headBytes > m_limits.maxHeadBytes) {
                refuse(431, "Request Header Fields Too Large");
                return 0;
            }
            if (c == '\n') {
                if (m_lineBytes == 0) { // the blank line: the head is complete
                    m_headDone = true;
                    m_gate.setState(m_fd, ConnectionGate::State::Busy);
                    return i + 1;
                }
                if (++m_headLines > m_limits.maxHeadLines) {
                    refuse(431, "Request Header Fields Too Large");
                    return 0;
                }
                m_lineBytes = 0;
            } else if (c != '\r') {
                ++m_lineBytes;
            }
        }
        return n;
    }

    void refuse(int status, const char* reason)
    {
        m_out = "HTTP/1.1 " + std::to_string(status) + " " + reason +
                "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        flush();
        m_refused = true;
        t_refused = true;
        int port = -1;
        std::string ip;
        get_remote_ip_and_port(ip, port);
        std::fprintf(stderr, "eventdash-devicesim: request from %s:%d refused -> %d (%s)\n",
                     ip.c_str(), port, status, reason);
    }

    // Waits until the socket is ready for `events`, the stop flag or `until`.
    bool waitFor(short events, Clock::time_point until)
    {
        for (;;) {
            if (m_stopping)
                return false;
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
            if (left <= 0) {
                m_timedOut = true;
                return false;
            }
            pollfd p{m_fd, events, 0};
            const int r = ::poll(&p, 1, static_cast<int>(std::min<long long>(left, kPollStepMs)));
            if (r > 0)
                return true; // readable, writable, or an error that the next call reports
            if (r < 0 && errno != EINTR)
                return false;
        }
    }

    // Reads what arrives into the buffer, waiting until `until`.
    bool fill(Clock::time_point until)
    {
        m_inPos = m_inLen = 0;
        for (;;) {
            ssize_t n;
            int want = POLLIN;
            if (m_ssl) {
                n = SSL_read(m_ssl, m_in.data(), static_cast<int>(m_in.size()));
                if (n <= 0) {
                    const int e = SSL_get_error(m_ssl, static_cast<int>(n));
                    if (e != SSL_ERROR_WANT_READ && e != SSL_ERROR_WANT_WRITE)
                        return false; // closed or broken
                    want = e == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT;
                }
            } else {
                n = ::recv(m_fd, m_in.data(), m_in.size(), 0);
                if (n == 0)
                    return false;
                if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
                    return false;
            }
            if (n > 0) {
                m_inLen = static_cast<size_t>(n);
                return true;
            }
            if (!waitFor(want, until))
                return false;
        }
    }

    int m_fd;
    SSL* m_ssl;
    const ConnectionLimits& m_limits;
    ConnectionGate& m_gate;
    const std::atomic<bool>& m_stopping;
    std::vector<char> m_in = std::vector<char>(16 * 1024);
    size_t m_inPos = 0, m_inLen = 0;
    std::string m_out;
    Clock::time_point m_deadline = Clock::now();
    size_t m_headBytes = 0, m_headLines = 0, m_lineBytes = 0;
    bool m_headDone = true;
    bool m_refused = false, m_broken = false, m_timedOut = false;
};

thread_local GuardedStream* t_stream = nullptr;

// One thread per connection, so that a slow client holds only its own; the gate bounds how many.
class ThreadPerConnection : public httplib::TaskQueue
{
public:
    void enqueue(std::function<void()> fn) override
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            ++m_running;
        }
        std::thread([this, fn = std::move(fn)] {
            fn();
            std::lock_guard<std::mutex> lock(m_mutex);
            if (--m_running == 0)
                m_ended.notify_all();
        }).detach();
    }
    void shutdown() override
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_ended.wait(lock, [this] { return m_running == 0; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_ended;
    size_t m_running = 0;
};

} // namespace

namespace {

// A request with a body that cpp-httplib does not read (it reads one for these methods only).
bool leavesBodyUnread(const httplib::Request& req)
{
    if (req.method == "POST" || req.method == "PUT" || req.method == "PATCH" ||
        req.method == "DELETE" || req.method == "PRI")
        return false;
    if (req.has_header("Transfer-Encoding"))
        return true;
    const std::string length = req.get_header_value("Content-Length");
    return !length.empty() && length.find_first_not_of('0') != std::string::npos;
}

} // namespace

bool refusedByGuard()
{
    return t_refused;
}

bool ConnectionGate::admit(int fd)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_entries.size() >= m_max) {
        // The one that has waited longest without a request in service goes: an idle kept-alive
        // connection or one still sending its head.
        auto victim = m_entries.end();
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
            if (it->second.state != State::Busy &&
                (victim == m_entries.end() || it->second.since < victim->second.since))
                victim = it;
        if (victim == m_entries.end())
            return false;
        ::shutdown(victim->first, SHUT_RDWR); // its thread sees the end and closes it
        victim->second.state = State::Busy;   // not chosen twice
    }
    m_entries[fd] = Entry{State::Idle, Clock::now()};
    return true;
}

void ConnectionGate::setState(int fd, State state)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_entries.find(fd);
    if (it == m_entries.end())
        return;
    // A wait starts when a connection is admitted or its last answer went out; sending a head
    // slowly is still waiting.
    if (it->second.state == State::Busy && state != State::Busy)
        it->second.since = Clock::now();
    it->second.state = state;
}

void ConnectionGate::leave(int fd)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_entries.erase(fd);
}

size_t ConnectionGate::open() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_entries.size();
}

GuardedServer::GuardedServer(ConnectionLimits limits, SSL_CTX* tlsContext,
                             const std::atomic<bool>& stopping)
    : m_limits(limits), m_tls(tlsContext), m_stopping(stopping), m_gate(limits.maxConnections)
{
    new_task_queue = [] { return new ThreadPerConnection(); };
}

GuardedServer::~GuardedServer() = default;

bool GuardedServer::is_valid() const
{
    return true;
}

void GuardedServer::widenBacklog()
{
    const socket_t sock = svr_sock_;
    if (sock != INVALID_SOCKET)
        ::listen(sock, 1024);
}

void GuardedServer::flushCurrentAnswer()
{
    if (t_stream)
        t_stream->flush();
}

bool GuardedServer::process_and_close_socket(socket_t sock)
{
    t_refused = false;
    const int one = 1;
    setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    fcntl(sock, F_SETFL, fcntl(sock, F_GETFL) | O_NONBLOCK);
    if (!m_gate.admit(sock)) {
        ::close(sock);
        return false;
    }
    ++m_accepted;
    SSL* ssl = nullptr;
    if (m_tls) {
        ssl = SSL_new(m_tls);
        if (ssl)
            SSL_set_fd(ssl, sock);
    }
    bool ok = true;
    {
        GuardedStream stream(sock, ssl, m_limits, m_gate, m_stopping);
        t_stream = &stream;
        if (m_tls && (!ssl || !stream.handshake()))
            ok = false;
        else if (ssl && SSL_session_reused(ssl))
            ++m_resumedTls;
        for (size_t left = keep_alive_max_count_; ok && left > 0 && !m_stopping; --left) {
            if (!stream.nextRequest())
                break;
            bool closed = false;
            bool bodyLeftUnread = false;
            t_refused = false;
            ok = process_request(stream, left == 1, closed, [ssl, &bodyLeftUnread](httplib::Request& req) {
                req.ssl = ssl;
                bodyLeftUnread = leavesBodyUnread(req);
            });
            // cpp-httplib reads no body of a GET (or HEAD, OPTIONS): left in the stream, it would
            // be read as the next request on the connection, so the connection ends with this one.
            if (!stream.flush() || closed || stream.refused() || bodyLeftUnread)
                break;
        }
        stream.flush();
        t_stream = nullptr;
    }
    m_gate.leave(sock);
    if (ssl) {
        SSL_shutdown(ssl);
        SSL_free(ssl);
    }
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
    return ok;
}

} // namespace devicesim
