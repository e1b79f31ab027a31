// Where the client keeps its per-user files; folders are created private because they hold settings
// and the device registry.
#include "Kestova/UserDataPath.h"

#include "Vorlek/Log.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Kestova {

namespace {

// Works out the client's per-user folders and creates them when they are asked for. Each public
// root method locks m_mutex, chooses the single folder or an XDG one through the private helpers,
// and hands the result to ensured(), which makes the missing levels. No path is cached, so
// setDataRoot() affects the next call but not paths already given out.
std::string envText(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

// An empty text becomes "/", the root folder, so callers rule out empty input first.
std::string withSlash(std::string folder)
{
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

std::string homeFolder()
{
    std::string home = envText("HOME");
    if (!home.empty())
        return home;
    // HOME may be unset, for instance under a service manager; the user database is asked next,
    // and /tmp is the last resort.
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir)
        return pw->pw_dir;
    return "/tmp";
}

// A relative folder is resolved against the current directory at the time of the call. The
// clean-up works on the text only: /srv/a/../b becomes /srv/b without following links.
std::string absolute(const std::string& folder)
{
    std::error_code ec;
    const auto abs = std::filesystem::absolute(folder, ec);
    return ec ? folder : abs.lexically_normal().string();
}

// $NAME when it is an absolute path (the XDG rules ignore a relative one), else ~/`fallback`.
std::string xdgFolder(const char* name, const char* fallback)
{
    const std::string value = envText(name);
    if (!value.empty() && value.front() == '/')
        return withSlash(value);
    return withSlash(homeFolder()) + fallback + "/";
}

// True when `folder` holds the device registry or the client's settings.
bool holdsSettings(const std::string& folder)
{
    struct stat st
    {
    };
    // The names are appended directly, so `folder` must end in '/'.
    for (const char* name : {"devices.json", "client.ini"})
        if (::stat((folder + name).c_str(), &st) == 0)
            return true;
    return false;
}

std::string ensured(const std::string& folder)
{
    std::string error;
    if (!makePrivateFolders(folder, &error))
        VLOG_WARN("cannot create data folder %s: %s", folder.c_str(), error.c_str());
    return folder;
}

} // namespace

bool makePrivateFolders(const std::string& folder, std::string* error)
{
    if (folder.empty()) {
        if (error)
            *error = "empty folder name";
        return false;
    }
    // Walk down from the root so that each missing level is made by us, with our mode.
    std::string partial;
    size_t pos = 0;
    // For "/a/b/" the rounds give "" (skipped), "/a", "/a/b" and "/a/b/"; the last finds its
    // folder already there.
    while (pos <= folder.size()) {
        size_t next = folder.find('/', pos);
        if (next == std::string::npos)
            next = folder.size();
        partial = folder.substr(0, next);
        pos = next + 1;
        if (partial.empty())
            continue; // leading '/'
        // An existing level is accepted and keeps its mode; 0700 is only for levels made here.
        if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) {
            if (error)
                *error = partial + ": " + std::strerror(errno);
            return false;
        }
    }
    struct stat st
    {
    };
    // mkdir reports EEXIST for a plain file too, so the end result is checked. stat follows links,
    // so a link to a folder passes.
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        if (error)
            *error = folder + ": not a folder";
        return false;
    }
    return true;
}

std::string CUserDataPath::singleFolder() const
{
    // The override wins over the environment. Unlike the XDG values, either may be relative.
    if (!m_override.empty())
        return withSlash(absolute(m_override));
    const std::string fromEnv = envText("EVENTDASH_DATA_DIR");
    if (!fromEnv.empty())
        return withSlash(absolute(fromEnv));
    return std::string();
}

std::string CUserDataPath::userFolder(const char* xdgName, const char* fallback) const
{
    const std::string single = singleFolder();
    return single.empty() ? xdgFolder(xdgName, fallback) + "eventdash/" : single;
}

std::string CUserDataPath::configRoot() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const std::string single = singleFolder();
    if (!single.empty())
        return ensured(single);
    const std::string config = xdgFolder("XDG_CONFIG_HOME", ".config") + "eventdash/";
    const std::string data = xdgFolder("XDG_DATA_HOME", ".local/share") + "eventdash/";
    // Looks for the files, not the folders, so an empty config folder does not hide settings in
    // the data folder. Once the config folder holds either file, it is the one used.
    if (!holdsSettings(config) && holdsSettings(data))
        return ensured(data);
    return ensured(config);
}

std::string CUserDataPath::dataRoot() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return ensured(userFolder("XDG_DATA_HOME", ".local/share"));
}

std::string CUserDataPath::logRoot() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The subfolder is added in both layouts: with /srv/ed as the single folder, the logs go to
    // /srv/ed/logs/.
    return ensured(userFolder("XDG_STATE_HOME", ".local/state") + "logs/");
}

std::string CUserDataPath::componentPath() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Builds the path from userFolder() instead of calling dataRoot(), which would lock the
    // non-recursive m_mutex a second time.
    return ensured(userFolder("XDG_DATA_HOME", ".local/share") + "components/");
}

void CUserDataPath::setDataRoot(const std::string& folder)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Kept as given; singleFolder() makes it absolute on each use, and nothing is created until a
    // root is asked for.
    m_override = folder;
}

} // namespace Kestova
