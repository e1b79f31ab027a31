// devices.json: the registered devices (never their passwords), rewritten atomically; passwords and
// reachability live in memory.
#include "Drumvel/DeviceRegistry.h"

#include "Kestova/UserDataPath.h"
#include "Vorlek/Log.h"
#include "Vorlek/Singleton.h"

#include <QCoreApplication>
#include <QFile>
#include <QThread>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <QUuid>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <set>
#include <sys/socket.h>
#include <sys/stat.h>
#include <atomic>
#include <thread>
#include <unistd.h>

namespace Drumvel {

namespace {

const char* const kFields[] = {"guid", "name", "baseUrl", "user", "passwordEnv", "caFile", "site"};

std::string* fieldOf(DeviceEntry& e, int i)
{
    switch (i) {
    case 0:
        return &e.guid;
    case 1:
        return &e.name;
    case 2:
        return &e.baseUrl;
    case 3:
        return &e.user;
    case 4:
        return &e.passwordEnv;
    case 5:
        return &e.caFile;
    case 6:
        return &e.site;
    }
    return nullptr;
}

void setError(std::string* error, const std::string& text)
{
    if (error)
        *error = text;
}

std::string folderOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool writeAll(int fd, const QByteArray& data)
{
    const char* p = data.constData();
    size_t left = static_cast<size_t>(data.size());
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

std::atomic<bool> g_abortProbes{false};

// How often a waiting probe looks at its cancel flags: the bound on how late a cancelled probe
// ends.
constexpr int kProbeSliceMs = 50;

bool probeCancelled(const std::atomic<bool>* cancel)
{
    return g_abortProbes.load(std::memory_order_relaxed) ||
           (cancel && cancel->load(std::memory_order_relaxed));
}

bool connectWithin(const std::string& host, int port, int timeoutMs,
                   const std::atomic<bool>* cancel)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0 || !found)
        return false;
    bool reached = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (addrinfo* ai = found; ai && !reached; ai = ai->ai_next) {
        const int fd = ::socket(ai->ai_family, ai->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                                ai->ai_protocol);
        if (fd < 0)
            continue;
        int rc = ::connect(fd, ai->ai_addr, ai->ai_addrlen);
        if (rc == 0) {
            reached = true;
        } else if (errno == EINPROGRESS) {
            for (;;) {
                const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                                      deadline - std::chrono::steady_clock::now())
                                      .count();
                if (left <= 0 || probeCancelled(cancel))
                    break;
                pollfd pfd{fd, POLLOUT, 0};
                const int ready =
                    ::poll(&pfd, 1, static_cast<int>(std::min<long long>(left, kProbeSliceMs)));
                if (ready == 1) {
                    int soError = 0;
                    socklen_t len = sizeof(soError);
                    reached =
                        ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &len) == 0 && soError == 0;
                    break;
                }
                if (ready < 0 && errno != EINTR)
                    break;
            }
        }
        ::close(fd);
    }
    ::freeaddrinfo(found);
    return reached;
}

// The user name goes into the digest header: CR or LF would write headers of its own.
bool userNameSafe(const std::string& user)
{
    return std::none_of(user.begin(), user.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7F;
    });
}

bool isEnvName(const std::string& name)
{
    if (name.empty() || (name[0] >= '0' && name[0] <= '9'))
        return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
               c == '_';
    });
}

} // namespace

bool splitHostPort(const std::string& baseUrl, std::string& host, int& port)
{
    const QUrl url(QString::fromStdString(baseUrl), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != "http" && scheme != "https") || url.host().isEmpty())
        return false;
    host = url.host().toStdString();
    port = url.port(scheme == "https" ? 443 : 80);
    return port > 0 && port < 65536;
}

std::string CDeviceRegistry::validate(const DeviceEntry& entry)
{
    if (QString::fromStdString(entry.name).trimmed().isEmpty())
        return "the device needs a name";
    std::string host;
    int port = 0;
    if (!splitHostPort(entry.baseUrl, host, port))
        return "the base URL must be http://host[:port] or https://host[:port]";
    // Credentials inside the URL would end up in the file; they belong in user / passwordEnv.
    if (!QUrl(QString::fromStdString(entry.baseUrl)).userInfo().isEmpty())
        return "the base URL must not contain a user name or password";
    if (!entry.passwordEnv.empty() && !isEnvName(entry.passwordEnv))
        return "the password variable must be a name of letters, digits and '_'";
    if (!userNameSafe(entry.user))
        return "the user name must not contain control characters (line breaks, tabs)";
    return std::string();
}

CDeviceRegistry& CDeviceRegistry::Instance()
{
    static CDeviceRegistry registry(
        Vorlek::CSingleton<Kestova::CUserDataPath>::Instance().configRoot() + "devices.json");
    return registry;
}

CDeviceRegistry::CDeviceRegistry(std::string filePath) : m_filePath(std::move(filePath))
{
    std::string error;
    if (!reload(&error))
        VLOG_WARN("device registry not loaded: %s", error.c_str());
}

bool CDeviceRegistry::reload(std::string* error)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return readFileLocked(error);
}

bool CDeviceRegistry::readFileLocked(std::string* error)
{
    auto fail = [&](const std::string& why) {
        setError(error, m_filePath + ": " + why);
        return false;
    };

    QFile file(QString::fromStdString(m_filePath));
    if (!file.exists()) {
        m_entries.clear();
        return true;
    }
    if (!file.open(QIODevice::ReadOnly))
        return fail("cannot be read (" + file.errorString().toStdString() + ")");
    const QByteArray data = file.readAll();
    file.close();

    QJsonParseError parseError{};
    const QJsonDocument doc = QJsonDocument::fromJson(data, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return fail("not valid JSON at byte " + std::to_string(parseError.offset) + " (" +
                    parseError.errorString().toStdString() + ")");
    if (!doc.isObject() || !doc.object().value("devices").isArray())
        return fail("not a device registry (no \"devices\" list)");

    std::vector<DeviceEntry> entries;
    std::set<std::string> guids;
    const QJsonArray devices = doc.object().value("devices").toArray();
    for (int i = 0; i < devices.size(); ++i) {
        const std::string where = "device " + std::to_string(i + 1);
        if (!devices.at(i).isObject())
            return fail(where + " is not an object");
        const QJsonObject object = devices.at(i).toObject();
        DeviceEntry entry;
        for (int f = 0; f < 7; ++f) {
            const QJsonValue value = object.value(kFields[f]);
            if (value.isUndefined() || value.isNull())
                continue;
            if (!value.isString())
                return fail(where + ": \"" + kFields[f] + "\" is not a text");
            *fieldOf(entry, f) = value.toString().toStdString();
        }
        if (entry.guid.empty())
            return fail(where + " has no guid");
        if (!guids.insert(entry.guid).second)
            return fail(where + " repeats guid " + entry.guid);
        // Kept, so that the other devices and this one's settings stay; its requests are refused
        // with their own reason until the name is corrected.
        if (!userNameSafe(entry.user))
            VLOG_WARN("%s: %s has a user name with control characters; its requests are refused",
                      m_filePath.c_str(), where.c_str());
        entries.push_back(std::move(entry));
    }
    m_entries = std::move(entries);
    return true;
}

bool CDeviceRegistry::writeFileLocked(const std::vector<DeviceEntry>& entries, std::string* error)
{
    QJsonArray devices;
    for (const DeviceEntry& e : entries) {
        QJsonObject object;
        DeviceEntry copy = e;
        for (int f = 0; f < 7; ++f)
            object.insert(kFields[f], QString::fromStdString(*fieldOf(copy, f)));
        devices.append(object);
    }
    QJsonObject root;
    root.insert("version", 1);
    root.insert("devices", devices);
    const QByteArray data = QJsonDocument(root).toJson(QJsonDocument::Indented);

    const std::string folder = folderOf(m_filePath);
    std::string folderError;
    if (!Kestova::makePrivateFolders(folder, &folderError)) {
        setError(error, "cannot create " + folderError);
        return false;
    }
    // Temporary file in the same folder, so that rename() replaces the registry in one step.
    std::string temp = m_filePath + ".tmp.XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC); // mode 0600
    if (fd < 0) {
        setError(error, "cannot write in " + folder + ": " + std::strerror(errno));
        return false;
    }
    const bool written = ::fchmod(fd, 0600) == 0 && writeAll(fd, data) && ::fsync(fd) == 0;
    const int writeErrno = errno;
    if (::close(fd) != 0 || !written) {
        ::unlink(temp.c_str());
        setError(error,
                 "cannot write " + temp + ": " + std::strerror(written ? errno : writeErrno));
        return false;
    }
    if (::rename(temp.c_str(), m_filePath.c_str()) != 0) {
        const int err = errno;
        ::unlink(temp.c_str());
        setError(error, "cannot replace " + m_filePath + ": " + std::strerror(err));
        return false;
    }
    // The rename itself is durable only once the folder is synced.
    const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

std::vector<DeviceEntry> CDeviceRegistry::list() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_entries;
}

std::optional<DeviceEntry> CDeviceRegistry::find(const std::string& guid) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const DeviceEntry& e : m_entries)
        if (e.guid == guid)
            return e;
    return std::nullopt;
}

std::string CDeviceRegistry::add(DeviceEntry entry, std::string* error)
{
    const std::string invalid = validate(entry);
    if (!invalid.empty()) {
        setError(error, invalid);
        return std::string();
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    // Re-read first: another process (the client's --add-device) may have written since, and a
    // damaged file must be repaired by a person, not replaced by a registry without its devices.
    std::string readError;
    if (!readFileLocked(&readError)) {
        setError(error, readError + "; fix or remove the file before adding devices");
        return std::string();
    }
    std::string guid;
    do {
        guid = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
    } while (std::any_of(m_entries.begin(), m_entries.end(),
                         [&](const DeviceEntry& e) { return e.guid == guid; }));
    entry.guid = guid;
    std::vector<DeviceEntry> entries = m_entries;
    entries.push_back(std::move(entry));
    if (!writeFileLocked(entries, error))
        return std::string();
    m_entries = std::move(entries);
    return guid;
}

bool CDeviceRegistry::remove(const std::string& guid, std::string* error)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::string readError;
    if (!readFileLocked(&readError)) {
        setError(error, readError + "; fix or remove the file before removing devices");
        return false;
    }
    std::vector<DeviceEntry> entries = m_entries;
    const auto it = std::find_if(entries.begin(), entries.end(),
                                 [&](const DeviceEntry& e) { return e.guid == guid; });
    if (it == entries.end()) {
        setError(error, "no device with GUID " + guid);
        return false;
    }
    entries.erase(it);
    if (!writeFileLocked(entries, error))
        return false;
    m_entries = std::move(entries);
    m_passwords.erase(guid);
    m_passwordVersions.erase(guid);
    m_online.erase(guid);
    return true;
}

std::optional<std::string> CDeviceRegistry::password(const std::string& guid)
{
    uint64_t version = 0;
    return password(guid, version);
}

void CDeviceRegistry::setPassword(const std::string& guid, std::string password)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_passwords[guid] = std::move(password);
    m_passwordVersions[guid] = ++m_lastPasswordVersion;
}

std::optional<std::string> CDeviceRegistry::askPassword(const std::string& guid)
{
    DeviceEntry entry;
    std::function<std::optional<std::string>(const DeviceEntry&)> prompt;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto it = std::find_if(m_entries.begin(), m_entries.end(),
                                     [&](const DeviceEntry& e) { return e.guid == guid; });
        if (it == m_entries.end() || !m_prompt)
            return std::nullopt;
        entry = *it;
        prompt = m_prompt;
    }
    if (const QCoreApplication* app = QCoreApplication::instance();
        app && QThread::currentThread() != app->thread())
        return std::nullopt;
    std::lock_guard<std::mutex> promptLock(m_promptMutex);
    std::optional<std::string> answer = prompt(entry);
    if (answer) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_passwords[guid] = *answer;
        m_passwordVersions[guid] = ++m_lastPasswordVersion;
    }
    return answer;
}

void CDeviceRegistry::forgetPassword(const std::string& guid)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_passwords.erase(guid);
    m_passwordVersions.erase(guid);
}

void CDeviceRegistry::forgetPassword(const std::string& guid, uint64_t version)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_passwordVersions.find(guid);
    if (it == m_passwordVersions.end() || it->second != version)
        return;
    m_passwords.erase(guid);
    m_passwordVersions.erase(it);
}

std::optional<std::string> CDeviceRegistry::password(const std::string& guid, uint64_t& version)
{
    // The password and its version are read under one lock: a request that had the environment's
    // password but the version of one typed in meanwhile would drop the typed one on a refusal.
    version = 0;
    DeviceEntry entry;
    std::function<std::optional<std::string>(const DeviceEntry&)> prompt;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto it = std::find_if(m_entries.begin(), m_entries.end(),
                                     [&](const DeviceEntry& e) { return e.guid == guid; });
        if (it == m_entries.end())
            return std::nullopt;
        entry = *it;
        // One typed in after the device refused the environment's is the newer.
        if (const auto known = m_passwords.find(guid); known != m_passwords.end()) {
            version = m_passwordVersions[guid];
            return known->second;
        }
        if (!entry.passwordEnv.empty())
            if (const char* value = std::getenv(entry.passwordEnv.c_str()))
                return std::string(value);
        prompt = m_prompt;
    }
    if (!prompt)
        return std::nullopt;
    // A question is asked on the GUI thread only. A worker that waited for one could wait for
    // ever: the GUI thread may itself be waiting for that worker (closing a view during a search),
    // or be under a modal wait of its own. Without a known password the worker's request is refused
    // by the device, and the next question comes on the GUI thread (the setup dialog asks first).
    if (const QCoreApplication* app = QCoreApplication::instance();
        app && QThread::currentThread() != app->thread())
        return std::nullopt;

    // One prompt at a time: two workers asking for the same device get one question.
    std::lock_guard<std::mutex> promptLock(m_promptMutex);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (const auto known = m_passwords.find(guid); known != m_passwords.end()) {
            version = m_passwordVersions[guid];
            return known->second;
        }
    }
    std::optional<std::string> answer = prompt(entry);
    if (answer) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_passwords[guid] = *answer;
        version = m_passwordVersions[guid] = ++m_lastPasswordVersion;
    }
    return answer;
}

void CDeviceRegistry::setPasswordPrompt(
    std::function<std::optional<std::string>(const DeviceEntry&)> prompt)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_prompt = std::move(prompt);
}

bool CDeviceRegistry::isOnline(const std::string& guid) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_online.find(guid);
    return it == m_online.end() || it->second;
}

void CDeviceRegistry::setOnline(const std::string& guid, bool online)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_online[guid] = online;
}

void CDeviceRegistry::abortProbes(bool abort)
{
    g_abortProbes.store(abort);
}

void CDeviceRegistry::probeAll(int timeoutMs, const std::atomic<bool>* cancel)
{
    const std::vector<DeviceEntry> entries = list();
    // In parallel, so that a few unreachable devices cost one time-out, not one each.
    std::vector<std::thread> probes;
    probes.reserve(entries.size());
    for (const DeviceEntry& e : entries) {
        probes.emplace_back([this, e, timeoutMs, cancel] {
            std::string host;
            int port = 0;
            const bool reached = splitHostPort(e.baseUrl, host, port) &&
                                 connectWithin(host, port, timeoutMs, cancel);
            // A probe cut short knows nothing new about the device.
            if (!probeCancelled(cancel))
                setOnline(e.guid, reached);
        });
    }
    for (std::thread& t : probes)
        t.join();
}

} // namespace Drumvel
