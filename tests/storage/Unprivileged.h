// Runs a scope as an unprivileged user when the tests run as root, so that a folder without write
// permission refuses writes as it does for every other user.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <grp.h>
#include <pwd.h>
#include <sys/types.h>
#include <unistd.h>

class AsUnprivilegedUser
{
public:
    // `path` and everything below it are given to that user first, as its own files would be.
    explicit AsUnprivilegedUser(const std::string& path)
    {
        if (::geteuid() != 0) {
            m_ok = true;
            return;
        }
        const passwd* pw = ::getpwnam("nobody");
        const uid_t uid = pw ? pw->pw_uid : 65534;
        const gid_t gid = pw ? pw->pw_gid : 65534;
        std::error_code ec;
        ::lchown(path.c_str(), uid, gid);
        for (auto it = std::filesystem::recursive_directory_iterator(path, ec);
             it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
            ::lchown(it->path().c_str(), uid, gid);
        m_groups.resize(static_cast<size_t>(std::max(0, ::getgroups(0, nullptr))));
        if (::getgroups(static_cast<int>(m_groups.size()), m_groups.data()) < 0)
            m_groups.clear();
        m_gid = ::getegid();
        // Only the effective ids change: the saved root id lets the destructor come back.
        m_dropped = ::setgroups(0, nullptr) == 0 && ::setegid(gid) == 0 && ::seteuid(uid) == 0;
        m_ok = m_dropped && ::geteuid() == uid;
    }
    ~AsUnprivilegedUser()
    {
        if (::geteuid() == 0)
            return;
        if (::seteuid(0) == 0) {
            ::setegid(m_gid);
            ::setgroups(m_groups.size(), m_groups.data());
        }
    }
    AsUnprivilegedUser(const AsUnprivilegedUser&) = delete;
    AsUnprivilegedUser& operator=(const AsUnprivilegedUser&) = delete;

    // False when root could not become another user: the test must not pass as if it had.
    bool ok() const { return m_ok; }

private:
    bool m_ok = false;
    bool m_dropped = false;
    gid_t m_gid = 0;
    std::vector<gid_t> m_groups;
};
