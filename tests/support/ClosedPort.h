// Test fixture: a loopback port that refuses every connection and that no other program can
// take while this process runs.
//
// A port bound and then released is free again at once, so a simulator started by a parallel
// test may get it and answer where a test expects a refusal. A socket that is bound but never
// listens keeps the port taken (binding it again fails even with SO_REUSEADDR) while the kernel
// answers every connection attempt with a reset, as for a port nobody uses.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

namespace testsupport {

// The same port for the whole process; 0 when no socket could be bound.
inline int closedPort()
{
    static const int port = [] {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        if (fd < 0)
            return 0;
        if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
            ::close(fd);
            return 0;
        }
        return static_cast<int>(ntohs(addr.sin_port)); // fd stays open until the process ends
    }();
    return port;
}

inline std::string closedPortUrl()
{
    return "http://127.0.0.1:" + std::to_string(closedPort());
}

} // namespace testsupport
