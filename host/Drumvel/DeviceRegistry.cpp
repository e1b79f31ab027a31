// devices.json: the registered devices (never their passwords), rewritten atomically; passwords and
// reachability live in memory.
#include "Drumvel/DeviceRegistry.h"

#include "Drumvel/Keyring.h"
#include "Kestova/UserDataPath.h"
#include "Vorlek/Log.h"
#include "Vorlek/Singleton.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <QUuid>

#include <algorithm>
#include <cctype>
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

// The JSON keys of the text fields. The position is the link to fieldOf(): index 2 is "baseUrl"
// here and &e.baseUrl there, so the list, kFieldCount and the switch have to change together.
// "keyring" stands apart because it is a bool.
const char* const kFields[] = {"guid",   "name", "baseUrl",     "user",
                               "passwordEnv", "caFile", "site", "pinnedSha256"};
constexpr int kFieldCount = 8;
const char* const kKeyringField = "keyring";

// For fixed texts. Messages with a %1 call translate() themselves, since they need the QString for
// arg() before it becomes a std::string.
std::string tr(const char* text)
{
    return QCoreApplication::translate("Drumvel::CDeviceRegistry", text).toStdString();
}

// The form in which names are compared: " Lab A " and "lab a" both give "lab a". A name of blanks
// gives an empty key, which nameProblemLocked() reports as a missing name.
QString sameNameKey(const std::string& name)
{
    return QString::fromStdString(name).trimmed().toCaseFolded();
}

// "AB:cd:…" or "abcd…" → 64 lowercase hex digits; "" when it is not a SHA-256.
std::string normalFingerprint(const std::string& text)
{
    std::string hex;
    for (const char c : text) {
        // Colons and blanks are skipped wherever they stand, so 32 pairs joined by 31 colons (95
        // characters) and 64 bare digits give the same result. Any other character that is not a
        // hex digit rejects the whole text.
        if (c == ':' || c == ' ')
            continue;
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return std::string();
        hex.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    }
    return hex.size() == 64 ? hex : std::string();
}

std::string keyringLabel(const DeviceEntry& e)
{
    return "Event Dashboard: " + e.name + " (" + e.user + ")";
}

// Gives access to a text field by its index in kFields, for reading the file as well as writing
// it. The pointer is into `e` and lives no longer than it does. An index outside 0 to 7 gives
// null, which the callers avoid by stopping at kFieldCount.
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
    case 7:
        return &e.pinnedSha256;
    }
    return nullptr;
}

// Lets callers pass a null `error` when they don't want the text.
void setError(std::string* error, const std::string& text)
{
    if (error)
        *error = text;
}

// "/a/b.json" gives "/a", "/b.json" gives "/" and "b.json" gives ".", so the result can be opened
// as a folder in each case.
std::string folderOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// write() may take fewer bytes than offered: of 100 bytes with 60 taken, the next round starts at
// byte 60 with 40 left. An interrupted call is repeated; any other error returns false with errno
// still set for the caller.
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

// Shared by the whole process, so it ends the probes of every registry object, whatever `cancel`
// they were given. It stays in force until abortProbes(false).
std::atomic<bool> g_abortProbes{false};

// How often a waiting probe looks at its cancel flags: the bound on how late a cancelled probe
// ends.
constexpr int kProbeSliceMs = 50;

// A null `cancel` leaves just the process-wide flag. Relaxed loads are enough, because neither
// flag announces other data that the probe would read next.
bool probeCancelled(const std::atomic<bool>* cancel)
{
    return g_abortProbes.load(std::memory_order_relaxed) ||
           (cancel && cancel->load(std::memory_order_relaxed));
}

// Tries the addresses of the host one after another until one accepts a TCP connection; nothing is
// sent over it. The sockets are non-blocking, so the wait happens in poll(), where it can be
// limited and cancelled.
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
    // One deadline for the whole address list: if the first address uses 700 of 1000 ms, the
    // second has 300 left.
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
            // Waits in slices of at most kProbeSliceMs, so that the cancel flags are seen soon.
            // With 120 ms left the slices are about 50, 50 and 20 ms. A slice that ends without an
            // event goes round again.
            for (;;) {
                const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                                      deadline - std::chrono::steady_clock::now())
                                      .count();
                // Leaves `reached` false. The outer loop may still go on to the next address,
                // whose wait ends here at its first check.
                if (left <= 0 || probeCancelled(cancel))
                    break;
                pollfd pfd{fd, POLLOUT, 0};
                const int ready =
                    ::poll(&pfd, 1, static_cast<int>(std::min<long long>(left, kProbeSliceMs)));
                if (ready == 1) {
                    int soError = 0;
                    socklen_t len = sizeof(soError);
                    // A ready socket says only that the attempt is over, not that it worked: a
                    // refused connection wakes poll() as well. SO_ERROR holds the outcome, and 0
                    // means connected.
                    reached =
                        ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &len) == 0 && soError == 0;
                    break;
                }
                // A signal is no failure: the loop works out the remaining time anew and polls
                // again.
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
    // The cast to unsigned char matters where char is signed: a UTF-8 byte such as 0xC3 would
    // otherwise be negative, count as less than 0x20 and make every accented name fail.
    return std::none_of(user.begin(), user.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7F;
    });
}

// Compares with ASCII ranges, so the locale has no influence. "PW_1" passes; "1PW" fails on its
// leading digit, and an empty name fails too.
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

// Gives the target for a TCP connection; the path is ignored. Without a port in the address, https
// gives 443 and http gives 80. If the address itself is unusable, `host` and `port` keep the
// values the caller gave them.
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

// Returns the first problem as a text for the user, or an empty string when there is none. The
// order shapes the message: the scheme is tested before the validity, so an address typed without
// "http" is told just that.
std::string CDeviceRegistry::urlProblem(const std::string& baseUrl)
{
    const QString text = QString::fromStdString(baseUrl).trimmed();
    if (text.isEmpty())
        return tr("Enter the device's address, such as https://analyser.example or "
                  "http://192.0.2.10:8080.");
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return tr("The address must start with http:// or https://.");
    if (!url.isValid() || url.host().isEmpty())
        return tr("The address has no valid host name after http:// or https://.");
    // Credentials inside the URL would end up in the file; they belong in user / password.
    if (!url.userInfo().isEmpty())
        return tr("The address may not contain a user name or password; enter them in their own "
                  "fields.");
    // The authority is cut out of the text because QUrl reports a colon without digits as no port
    // at all. With "http" it starts at 4 + 3 = 7; if "host:/x" follows, the slash is at 12 and 12
    // - 7 = 5 characters, "host:", are taken. Without a slash the rest of the text is taken.
    const int authorityEnd = text.indexOf(QLatin1Char('/'), scheme.size() + 3);
    const QString authority = text.mid(scheme.size() + 3, authorityEnd < 0 ? -1 : authorityEnd - scheme.size() - 3);
    // The default of 1 stands for "no port given" and passes both comparisons, while an explicit
    // port 0 is refused.
    if (authority.endsWith(QLatin1Char(':')) || url.port(1) <= 0 || url.port(1) > 65535)
        return tr("The port after the host must be a number from 1 to 65535.");
    if (url.hasQuery() || url.hasFragment())
        return tr("The address must be the device's base address, without ? or #.");
    return std::string();
}

// Checks what an entry shows by itself and returns the first problem, or an empty string. Whether
// the name is taken depends on the other devices, so nameProblemLocked() tests that under the
// lock, right before the write.
std::string CDeviceRegistry::validate(const DeviceEntry& entry)
{
    if (QString::fromStdString(entry.name).trimmed().isEmpty())
        return tr("The device needs a name.");
    if (const std::string problem = urlProblem(entry.baseUrl); !problem.empty())
        return problem;
    if (QString::fromStdString(entry.user).trimmed().isEmpty())
        return tr("The device needs a user name.");
    if (!entry.passwordEnv.empty() && !isEnvName(entry.passwordEnv))
        return tr("The password variable must be a name of letters, digits and '_'.");
    // An empty fingerprint is allowed. A filled one has to survive normalFingerprint(), which
    // gives "" for anything that is not 64 hex digits.
    if (!entry.pinnedSha256.empty() && normalFingerprint(entry.pinnedSha256).empty())
        return tr("The trusted certificate's fingerprint is not a SHA-256 fingerprint.");
    if (!userNameSafe(entry.user))
        return tr("The user name must not contain control characters (line breaks, tabs).");
    return std::string();
}

// For callers that do not hold m_mutex. The mutex is not recursive, so code that already holds it
// has to call nameProblemLocked() instead.
std::string CDeviceRegistry::nameProblem(const std::string& name,
                                         const std::string& exceptGuid) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return nameProblemLocked(name, exceptGuid);
}

std::string CDeviceRegistry::nameProblemLocked(const std::string& name,
                                               const std::string& exceptGuid) const
{
    const QString key = sameNameKey(name);
    if (key.isEmpty())
        return tr("The device needs a name.");
    // `exceptGuid` leaves out the device being edited, so that it can keep its name or change only
    // its case. add() passes an empty GUID, which leaves out nobody, as entries without a GUID are
    // refused on reading.
    for (const DeviceEntry& e : m_entries)
        if (e.guid != exceptGuid && sameNameKey(e.name) == key)
            return QCoreApplication::translate("Drumvel::CDeviceRegistry",
                                               "A device named \"%1\" is already registered; "
                                               "choose another name.")
                .arg(QString::fromStdString(e.name))
                .toStdString();
    return std::string();
}

CDeviceRegistry& CDeviceRegistry::Instance()
{
    // Created at the first call; C++ makes that initialisation happen once even when several
    // threads arrive together. The file name is appended to configRoot() as it stands, with no
    // separator added here.
    static CDeviceRegistry registry(
        Vorlek::CSingleton<Kestova::CUserDataPath>::Instance().configRoot() + "devices.json");
    return registry;
}

CDeviceRegistry::CDeviceRegistry(std::string filePath) : m_filePath(std::move(filePath))
{
    // A file that cannot be read does not stop construction: the registry starts empty. Methods
    // that change devices read the file again first and refuse while it is damaged, so the empty
    // list does not overwrite it.
    std::string error;
    if (!reload(&error))
        VLOG_WARN("device registry not loaded: %s", error.c_str());
}

// On failure the devices in memory stay as they were. Listeners are not told about a reload, and
// passwords and reachability are left alone.
bool CDeviceRegistry::reload(std::string* error)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return readFileLocked(error);
}

// The caller holds m_mutex. The devices are collected in a local list that replaces m_entries only
// at the very end, so an error at the fifth device does not leave four new ones behind.
bool CDeviceRegistry::readFileLocked(std::string* error)
{
    auto fail = [&](const std::string& why) {
        setError(error, m_filePath + ": " + why);
        return false;
    };

    QFile file(QString::fromStdString(m_filePath));
    if (!file.exists()) {
        // No file yet means no devices, which is a success; the first add() then creates it.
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
        for (int f = 0; f < kFieldCount; ++f) {
            const QJsonValue value = object.value(kFields[f]);
            // An absent or null field keeps the default of DeviceEntry, so a file without that key
            // still loads. A value of another type, such as a number, fails the whole file.
            if (value.isUndefined() || value.isNull())
                continue;
            if (!value.isString())
                return fail(where + ": \"" + kFields[f] + "\" is not a text");
            *fieldOf(entry, f) = value.toString().toStdString();
        }
        // As lenient as the text fields about absence, and as strict about the type: true is
        // taken, the text "true" is an error.
        if (const QJsonValue keyring = object.value(kKeyringField); keyring.isBool())
            entry.keyring = keyring.toBool();
        else if (!keyring.isUndefined() && !keyring.isNull())
            return fail(where + ": \"" + kKeyringField + "\" is not true or false");
        if (entry.guid.empty())
            return fail(where + " has no guid");
        // insert() reports false for a GUID already seen. Passwords, reachability and edits are
        // all looked up by GUID, so two devices sharing one would share those as well.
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

// The caller holds m_mutex and passes the list it wants, not m_entries: it takes that list into
// memory only after this returned true, so memory never gets ahead of the file. Until the rename
// the old file remains complete.
bool CDeviceRegistry::writeFileLocked(const std::vector<DeviceEntry>& entries, std::string* error)
{
    QJsonArray devices;
    for (const DeviceEntry& e : entries) {
        QJsonObject object;
        // fieldOf() needs an entry it may modify, and `e` is const.
        DeviceEntry copy = e;
        for (int f = 0; f < kFieldCount; ++f)
            object.insert(kFields[f], QString::fromStdString(*fieldOf(copy, f)));
        object.insert(kKeyringField, e.keyring);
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
    // mkostemp() replaces the X characters in `temp` itself, so from here on the string holds the
    // real name that the error paths unlink and rename() moves.
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC); // mode 0600
    if (fd < 0) {
        setError(error, "cannot write in " + folder + ": " + std::strerror(errno));
        return false;
    }
    // The chain stops at the first failure. fsync() has to come before the rename: otherwise a
    // power cut could leave the new name pointing to a file whose contents never reached the disk.
    const bool written = ::fchmod(fd, 0600) == 0 && writeAll(fd, data) && ::fsync(fd) == 0;
    // Saved now because close() and unlink() below may change errno.
    const int writeErrno = errno;
    if (::close(fd) != 0 || !written) {
        ::unlink(temp.c_str());
        setError(error,
                 "cannot write " + temp + ": " + std::strerror(written ? errno : writeErrno));
        return false;
    }
    if (::rename(temp.c_str(), m_filePath.c_str()) != 0) {
        // Read before unlink(), which could replace the reason for the failed rename.
        const int err = errno;
        ::unlink(temp.c_str());
        setError(error, "cannot replace " + m_filePath + ": " + std::strerror(err));
        return false;
    }
    // The rename itself is durable only once the folder is synced.
    const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Failure to open the folder is not reported: the registry has already been replaced, and only
    // the durability of the rename after a crash is at stake.
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

// Returns a copy, so callers can go through it without the lock; it does not follow later changes.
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

// Collects what a request to the device needs. The lock covers only the entry and the reachability
// and is released before password(), which takes the same mutex and may put a question to the
// user. An unknown GUID gives nothing.
std::optional<DeviceAccess> CDeviceRegistry::access(const std::string& guid)
{
    DeviceAccess access;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto it = std::find_if(m_entries.begin(), m_entries.end(),
                                     [&](const DeviceEntry& e) { return e.guid == guid; });
        if (it == m_entries.end())
            return std::nullopt;
        access.entry = *it;
        const auto online = m_online.find(guid);
        // A device that has not been probed yet counts as online, as in isOnline().
        access.online = online == m_online.end() || online->second;
    }
    // An offline device is returned without a password, so no keyring is read and no question
    // appears for a device that cannot be reached anyway.
    if (!access.online)
        return access;
    // The version travels with the password, so that confirmPassword() or refusePassword() can
    // later name exactly the one that was used. The state is read afterwards because password()
    // may change it.
    access.password = password(guid, access.passwordVersion);
    access.passwordState = passwordState(guid);
    return access;
}

// Cleans and checks the entry, then reads, checks and writes under a single lock, so no other
// thread's change can slip between the name check and the write. Returns the new GUID, or an empty
// string with the reason; a GUID set by the caller is replaced.
std::string CDeviceRegistry::add(DeviceEntry entry, std::string* error, RegistryFailure* failure)
{
    auto refuse = [&](RegistryFailure why, const std::string& text) {
        setError(error, text);
        if (failure)
            *failure = why;
        return std::string();
    };
    if (failure)
        *failure = RegistryFailure::kNone;
    entry.name = QString::fromStdString(entry.name).trimmed().toStdString();
    // An unreadable fingerprint is kept as typed so that validate() refuses it. Storing the empty
    // result instead would silently register the device without the pin the user entered.
    entry.pinnedSha256 = normalFingerprint(entry.pinnedSha256).empty()
                             ? entry.pinnedSha256
                             : normalFingerprint(entry.pinnedSha256);
    const std::string invalid = validate(entry);
    if (!invalid.empty())
        return refuse(RegistryFailure::kInvalid, invalid);
    std::string guid;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Re-read first: another process (the client's --add-device) may have written since, and
        // a damaged file must be repaired by a person, not replaced by a registry without its
        // devices.
        std::string readError;
        if (!readFileLocked(&readError))
            return refuse(RegistryFailure::kFileProblem,
                          readError + "; fix or remove the file before adding devices");
        if (const std::string taken = nameProblemLocked(entry.name, std::string()); !taken.empty())
            return refuse(RegistryFailure::kDuplicateName, taken);
        // Draws again on a clash, which keeps the rule that readFileLocked() enforces.
        do {
            guid = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
        } while (std::any_of(m_entries.begin(), m_entries.end(),
                             [&](const DeviceEntry& e) { return e.guid == guid; }));
        entry.guid = guid;
        std::vector<DeviceEntry> entries = m_entries;
        entries.push_back(std::move(entry));
        std::string writeError;
        if (!writeFileLocked(entries, &writeError))
            return refuse(RegistryFailure::kFileProblem, writeError);
        m_entries = std::move(entries);
    }
    // Sent after the lock is released: a listener will often call list() or find(), which would
    // deadlock on m_mutex if it were still held here.
    notify({RegistryChange::kDevices, guid});
    return guid;
}

// The common path for changing one device: read the file, edit a copy of the list, write it, and
// only then take it into memory. `change` gets the entry inside that copy and runs with m_mutex
// held, so it must not call methods that lock it. A non-empty text from it cancels the edit with
// nothing written.
bool CDeviceRegistry::editEntry(
    const std::string& guid,
    const std::function<std::string(DeviceEntry&, std::vector<DeviceEntry>&)>& change,
    std::string* error, RegistryFailure* failure)
{
    auto refuse = [&](RegistryFailure why, const std::string& text) {
        setError(error, text);
        if (failure)
            *failure = why;
        return false;
    };
    if (failure)
        *failure = RegistryFailure::kNone;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::string readError;
        if (!readFileLocked(&readError))
            return refuse(RegistryFailure::kFileProblem,
                          readError + "; fix or remove the file before changing devices");
        std::vector<DeviceEntry> entries = m_entries;
        const auto it = std::find_if(entries.begin(), entries.end(),
                                     [&](const DeviceEntry& e) { return e.guid == guid; });
        if (it == entries.end())
            return refuse(RegistryFailure::kNoSuchDevice, "no device with GUID " + guid);
        if (const std::string why = change(*it, entries); !why.empty())
            return refuse(RegistryFailure::kInvalid, why);
        std::string writeError;
        if (!writeFileLocked(entries, &writeError))
            return refuse(RegistryFailure::kFileProblem, writeError);
        m_entries = std::move(entries);
    }
    notify({RegistryChange::kDevices, guid});
    return true;
}

// Replaces the whole stored entry by `edited`, not just the fields that differ, so callers should
// start from a copy given by find(); a field left at its default would wipe the stored value. Name
// and fingerprint are normalised as in add().
bool CDeviceRegistry::update(const DeviceEntry& edited, std::string* error,
                             RegistryFailure* failure)
{
    DeviceEntry entry = edited;
    entry.name = QString::fromStdString(entry.name).trimmed().toStdString();
    if (!normalFingerprint(entry.pinnedSha256).empty())
        entry.pinnedSha256 = normalFingerprint(entry.pinnedSha256);
    if (const std::string invalid = validate(entry); !invalid.empty()) {
        setError(error, invalid);
        if (failure)
            *failure = RegistryFailure::kInvalid;
        return false;
    }
    bool credentialsChanged = false;
    bool duplicate = false;
    const bool done = editEntry(
        entry.guid,
        [&](DeviceEntry& old, std::vector<DeviceEntry>&) -> std::string {
            // The variant without a lock, since editEntry() holds m_mutex here. The flag is needed
            // because editEntry() reports every text returned from here as kInvalid.
            if (std::string taken = nameProblemLocked(entry.name, entry.guid); !taken.empty()) {
                duplicate = true;
                return taken;
            }
            std::string oldHost, newHost;
            int oldPort = 0, newPort = 0;
            splitHostPort(old.baseUrl, oldHost, oldPort);
            splitHostPort(entry.baseUrl, newHost, newPort);
            // Same scheme, host and port, without regard to case or path. Default ports are filled
            // in first, so an https address with port 443 written out equals the one without a
            // port.
            const bool sameAddress =
                QUrl(QString::fromStdString(old.baseUrl)).scheme().toLower() ==
                    QUrl(QString::fromStdString(entry.baseUrl)).scheme().toLower() &&
                QString::fromStdString(oldHost).toLower() ==
                    QString::fromStdString(newHost).toLower() &&
                oldPort == newPort;
            // The pin belongs to the server at the old address. If the address moves and the pin
            // was merely carried along, it is dropped; a different pin entered together with the
            // new address is kept.
            if (!sameAddress && entry.pinnedSha256 == old.pinnedSha256)
                entry.pinnedSha256.clear();
            auto bare = [](std::string url) {
                while (!url.empty() && url.back() == '/')
                    url.pop_back();
                return url;
            };
            // Stricter than sameAddress, since the path counts here: going from /a to /b on the
            // same host keeps the pin but drops the password. A mere slash added at the end
            // changes nothing, as bare() removes it.
            credentialsChanged = bare(old.baseUrl) != bare(entry.baseUrl) || old.user != entry.user;
            old = entry;
            return std::string();
        },
        error, failure);
    if (!done) {
        // Replaces the kInvalid that editEntry() stored, so that the caller can tell a taken name
        // from a bad value.
        if (duplicate && failure)
            *failure = RegistryFailure::kDuplicateName;
        return false;
    }
    // The password in memory was given for the old address or user and should not be sent to
    // another. This waits until editEntry() has returned, because forgetPassword() locks m_mutex
    // itself.
    if (credentialsChanged)
        forgetPassword(entry.guid);
    return true;
}

bool CDeviceRegistry::remove(const std::string& guid, std::string* error,
                             RegistryFailure* failure)
{
    auto refuse = [&](RegistryFailure why, const std::string& text) {
        setError(error, text);
        if (failure)
            *failure = why;
        return false;
    };
    if (failure)
        *failure = RegistryFailure::kNone;
    bool hadKeyring = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::string readError;
        if (!readFileLocked(&readError))
            return refuse(RegistryFailure::kFileProblem,
                          readError + "; fix or remove the file before removing devices");
        std::vector<DeviceEntry> entries = m_entries;
        const auto it = std::find_if(entries.begin(), entries.end(),
                                     [&](const DeviceEntry& e) { return e.guid == guid; });
        if (it == entries.end())
            return refuse(RegistryFailure::kNoSuchDevice, "no device with GUID " + guid);
        // Read before erase(), which makes the iterator invalid.
        hadKeyring = it->keyring;
        entries.erase(it);
        std::string writeError;
        if (!writeFileLocked(entries, &writeError))
            return refuse(RegistryFailure::kFileProblem, writeError);
        m_entries = std::move(entries);
        // Dropped under the same lock as the entry, so no other thread finds the device gone but
        // its password still there.
        m_passwords.erase(guid);
        m_online.erase(guid);
    }
    // Done without the lock and after the file is written. A failure is only logged: the device is
    // already removed, so the call as a whole has succeeded.
    if (hadKeyring) {
        std::string keyringError;
        if (!Keyring::clear(guid, &keyringError))
            VLOG_WARN("the keyring item of removed device %s stays: %s", guid.c_str(),
                      keyringError.c_str());
    }
    notify({RegistryChange::kDevices, guid});
    return true;
}

std::optional<DeviceEntry> CDeviceRegistry::resolve(const std::string& nameOrGuid) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // GUIDs are tried over the whole list before any name, so a device that happens to be named
    // like another's GUID cannot hide it. If the file holds the same name twice, the first entry
    // wins.
    for (const DeviceEntry& e : m_entries)
        if (e.guid == nameOrGuid)
            return e;
    const QString key = sameNameKey(nameOrGuid);
    for (const DeviceEntry& e : m_entries)
        if (sameNameKey(e.name) == key)
            return e;
    return std::nullopt;
}

bool CDeviceRegistry::pinCertificate(const std::string& guid, const std::string& sha256,
                                     std::string* error)
{
    const std::string pin = normalFingerprint(sha256);
    // An empty `sha256` is the way to remove the pin. Unreadable text also normalises to "", so it
    // has to be refused here or it would remove the pin too.
    if (!sha256.empty() && pin.empty()) {
        setError(error, tr("The trusted certificate's fingerprint is not a SHA-256 fingerprint."));
        return false;
    }
    return editEntry(
        guid,
        [&](DeviceEntry& e, std::vector<DeviceEntry>&) {
            e.pinnedSha256 = pin;
            return std::string();
        },
        error, nullptr);
}

bool CDeviceRegistry::setCaFile(const std::string& guid, const std::string& path,
                                std::string* error)
{
    // An empty path clears the setting. Otherwise the file has to be readable now, so that a
    // typing error shows at once and not at the next request.
    if (!path.empty()) {
        const QFileInfo info(QString::fromStdString(path));
        if (!info.isFile() || !info.isReadable()) {
            setError(error, QCoreApplication::translate("Drumvel::CDeviceRegistry",
                                                        "The CA file \"%1\" cannot be read.")
                                .arg(QString::fromStdString(path))
                                .toStdString());
            return false;
        }
    }
    // Stored as an absolute path, because a later run may start in another working directory.
    const std::string absolute =
        path.empty() ? path : QFileInfo(QString::fromStdString(path)).absoluteFilePath().toStdString();
    return editEntry(
        guid,
        [&](DeviceEntry& e, std::vector<DeviceEntry>&) {
            e.caFile = absolute;
            return std::string();
        },
        error, nullptr);
}

// Copies the listeners under their lock and calls them without it, so that a listener can add or
// remove listeners itself. They run on the thread that made the change, which need not be the GUI
// thread.
void CDeviceRegistry::notify(const RegistryChange& change)
{
    std::vector<std::function<void(const RegistryChange&)>> listeners;
    {
        std::lock_guard<std::mutex> lock(m_listenerMutex);
        for (const auto& [id, listener] : m_listeners)
            listeners.push_back(listener);
    }
    for (const auto& listener : listeners)
        listener(change);
}

int CDeviceRegistry::addChangeListener(std::function<void(const RegistryChange&)> listener)
{
    std::lock_guard<std::mutex> lock(m_listenerMutex);
    // The id counts upwards and is not taken from the map's size, so a removed listener's id is
    // not handed to a new one.
    m_listeners.emplace(++m_lastListener, std::move(listener));
    return m_lastListener;
}

// An unknown id does nothing. A notify() that has already copied the list can still call the
// listener once after this returns, so what it uses has to outlive that call.
void CDeviceRegistry::removeChangeListener(int id)
{
    std::lock_guard<std::mutex> lock(m_listenerMutex);
    m_listeners.erase(id);
}

// ---- Passwords --------------------------------------------------------------------------------

namespace {

// Without an application object there is no GUI thread to wait for, so any thread may ask.
bool onGuiThreadOrWithoutApplication()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

// The writes go through a volatile pointer because the compiler could otherwise drop them as
// useless before clear(). Only this string's buffer is wiped; each copy needs its own call.
void scrub(std::string& secret)
{
    volatile char* p = secret.empty() ? nullptr : &secret[0];
    for (size_t i = 0; i < secret.size(); ++i)
        p[i] = 0;
    secret.clear();
}

} // namespace

// The caller holds m_mutex. The new version sets this password apart from its predecessors, so
// late answers about an older one no longer match. The state returns to kGiven even after a
// refusal, which makes the record usable again.
void CDeviceRegistry::keepPasswordLocked(const std::string& guid, std::string secret,
                                         bool fromEnvironment)
{
    PasswordRecord& record = m_passwords[guid];
    scrub(record.secret);
    record.secret = std::move(secret);
    record.version = ++m_lastPasswordVersion;
    record.state = PasswordState::kGiven;
    record.fromEnvironment = fromEnvironment;
}

std::optional<std::string> CDeviceRegistry::password(const std::string& guid)
{
    uint64_t version = 0;
    return password(guid, version);
}

// Looks in order at the password in memory, the environment variable, the keyring and finally the
// user. After a refusal the first three are skipped and only the question remains. `version`
// receives the number that belongs to the returned password, or 0.
std::optional<std::string> CDeviceRegistry::password(const std::string& guid, uint64_t& version)
{
    // The password and its version are read under one lock: a request that had an old password
    // but the version of one typed in meanwhile would drop the typed one on a refusal.
    version = 0;
    bool lookInKeyring = false;
    std::optional<std::string> fromEnvironment;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto it = std::find_if(m_entries.begin(), m_entries.end(),
                                     [&](const DeviceEntry& e) { return e.guid == guid; });
        if (it == m_entries.end())
            return std::nullopt;
        PasswordRecord& record = m_passwords[guid];
        if (record.state != PasswordState::kRefused) {
            if (!record.secret.empty()) {
                version = record.version;
                return record.secret;
            }
            // The environment's password has version 0: it is read again each time, and a
            // refusal of it (version 0) never drops one typed in meanwhile.
            if (!it->passwordEnv.empty() && !record.environmentRefused)
                if (const char* value = std::getenv(it->passwordEnv.c_str()); value && *value) {
                    // Only kNone moves to kGiven: this code runs for each request, and resetting
                    // kAccepted would throw away the device's confirmation every time.
                    if (record.state == PasswordState::kNone)
                        record.state = PasswordState::kGiven;
                    record.fromEnvironment = true;
                    record.version = 0;
                    fromEnvironment = std::string(value);
                }
            // The keyring is read at most until keyringRead is set, and only for devices whose
            // entry says a password is stored there.
            lookInKeyring = !fromEnvironment && it->keyring && !record.keyringRead;
        }
    }
    if (fromEnvironment)
        return fromEnvironment;
    // Runs without m_mutex, so that a slow keyring does not hold up every other user of the
    // registry.
    if (lookInKeyring) {
        std::string keyringError;
        std::optional<std::string> stored = Keyring::lookup(guid, &keyringError);
        if (!keyringError.empty())
            VLOG_WARN("the keyring cannot give the password of device %s: %s", guid.c_str(),
                      keyringError.c_str());
        bool kept = false;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            PasswordRecord& record = m_passwords[guid];
            // Set even when nothing was found or the lookup failed, so that the next request does
            // not try again.
            record.keyringRead = true;
            // Tested again because the lock was released during the lookup: a password typed in or
            // refused meanwhile takes precedence over the stored one.
            if (stored && !stored->empty() && record.secret.empty() &&
                record.state != PasswordState::kRefused) {
                keepPasswordLocked(guid, *stored, false);
                version = record.version;
                kept = true;
            }
        }
        if (stored)
            scrub(*stored);
        if (kept) {
            notify({RegistryChange::kPassword, guid});
            // Read anew, since a listener or another thread may have acted during notify(). If
            // version 5 was kept and a new password made it 6, the numbers differ and the caller
            // gets nothing, not a mix of the two.
            std::lock_guard<std::mutex> lock(m_mutex);
            const PasswordRecord& record = m_passwords[guid];
            if (record.version == version && !record.secret.empty())
                return record.secret;
            version = 0;
            return std::nullopt;
        }
    }
    // A question is asked on the GUI thread only. A worker that waited for one could wait for
    // ever: the GUI thread may itself be waiting for that worker (closing a view during a search),
    // or be under a modal wait of its own. Without a known password the worker sends nothing
    // that needs a login, and the question comes on the GUI thread (the views ask first).
    return ask(guid, false, version);
}

// Puts the question to the user and stores the answer through setPassword(). It gives nothing off
// the GUI thread, for an unknown device, with no question function set, or when the user gives no
// password.
std::optional<std::string> CDeviceRegistry::ask(const std::string& guid, bool onlyWhenNone,
                                                uint64_t& version)
{
    version = 0;
    if (!onGuiThreadOrWithoutApplication())
        return std::nullopt;
    PasswordQuestion question;
    std::function<std::optional<PasswordAnswer>(const PasswordQuestion&)> asker;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto it = std::find_if(m_entries.begin(), m_entries.end(),
                                     [&](const DeviceEntry& e) { return e.guid == guid; });
        if (it == m_entries.end() || !m_question)
            return std::nullopt;
        question.device = *it;
        question.refusedBefore = m_passwords[guid].state == PasswordState::kRefused;
        // Copied so that it can be called without m_mutex: while a dialog is open, its event loop
        // may well call into the registry.
        asker = m_question;
    }
    question.keyringAvailable = keyringAvailable();

    // A call from inside an open question (a refresh or re-check firing in its dialog's event
    // loop) gets what is known, never a second question and never the same lock twice.
    if (m_questionThread.load() == std::this_thread::get_id()) {
        std::lock_guard<std::mutex> lock(m_mutex);
        const PasswordRecord& record = m_passwords[guid];
        if (record.secret.empty() || record.state == PasswordState::kRefused)
            return std::nullopt;
        version = record.version;
        return record.secret;
    }
    // One question at a time: two callers asking for the same device get one question.
    std::lock_guard<std::mutex> promptLock(m_promptMutex);
    // Marks this thread as the one with an open question and clears the mark on every way out,
    // exceptions included. It is declared after promptLock and so destroyed before it; the other
    // way round it could clear the mark of the next thread to get the lock.
    struct QuestionOpen {
        std::atomic<std::thread::id>& thread;
        explicit QuestionOpen(std::atomic<std::thread::id>& t) : thread(t)
        {
            thread.store(std::this_thread::get_id());
        }
        ~QuestionOpen() { thread.store(std::thread::id()); }
    } questionOpen(m_questionThread);
    // Looked up only now, because another caller may have obtained a password while this one
    // waited for m_promptMutex.
    if (onlyWhenNone) {
        std::lock_guard<std::mutex> lock(m_mutex);
        const PasswordRecord& record = m_passwords[guid];
        if (!record.secret.empty()) {
            version = record.version;
            return record.secret;
        }
    }
    std::optional<PasswordAnswer> answer = asker(question);
    // A cancelled or empty answer leaves the record as it was, so a refused password stays
    // refused.
    if (!answer || answer->password.empty())
        return std::nullopt;
    std::string secret = answer->password;
    scrub(answer->password);
    // Fails when the device was removed while the question was open.
    if (!setPassword(guid, secret, answer->remember)) {
        scrub(secret);
        return std::nullopt;
    }
    // Password and version are taken from the record under one lock, as in password(), since the
    // listeners called by setPassword() may already have changed it.
    std::lock_guard<std::mutex> lock(m_mutex);
    const PasswordRecord& record = m_passwords[guid];
    version = record.version;
    return record.secret;
}

// Puts a new password in place of whatever was known, a refused one included. An empty password or
// an unknown device returns false and changes nothing.
bool CDeviceRegistry::setPassword(const std::string& guid, std::string password, bool remember)
{
    if (password.empty())
        return false;
    DeviceEntry entry;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto it = std::find_if(m_entries.begin(), m_entries.end(),
                                     [&](const DeviceEntry& e) { return e.guid == guid; });
        if (it == m_entries.end()) {
            scrub(password);
            return false;
        }
        // The copy supplies the label and the keyring flag after the lock is gone; neither
        // Keyring::store() nor editEntry() is called under it.
        entry = *it;
        keepPasswordLocked(guid, password, false);
    }
    // With `remember` false an existing keyring item is left alone. If storing fails, the password
    // still serves this run. The entry's flag is set only after the store succeeded, and only if
    // it was not set before, which saves rewriting the file.
    if (remember) {
        std::string keyringError;
        if (!Keyring::store(guid, keyringLabel(entry), password, &keyringError))
            VLOG_WARN("the password of device %s is not remembered: %s", guid.c_str(),
                      keyringError.c_str());
        else if (!entry.keyring)
            editEntry(
                guid,
                [](DeviceEntry& e, std::vector<DeviceEntry>&) {
                    e.keyring = true;
                    return std::string();
                },
                nullptr, nullptr);
    }
    scrub(password);
    notify({RegistryChange::kPassword, guid});
    return true;
}

// Asks even when a password is known, unlike password(). From inside an open question it returns
// what is known instead.
std::optional<std::string> CDeviceRegistry::askPassword(const std::string& guid)
{
    uint64_t version = 0;
    return ask(guid, false, version);
}

bool CDeviceRegistry::ensurePassword(const std::string& guid)
{
    // A refused password is not asked for again here; that takes askPassword() or setPassword().
    // In other states password() may open the question when called on the GUI thread.
    if (passwordState(guid) == PasswordState::kRefused)
        return false;
    return password(guid).has_value();
}

// Reports without asking anyone or reading the keyring, so a password that exists only in the
// keyring counts as kNone until password() has loaded it.
PasswordState CDeviceRegistry::passwordState(const std::string& guid) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_passwords.find(guid);
    if (it != m_passwords.end() &&
        (it->second.state == PasswordState::kRefused || !it->second.secret.empty()))
        return it->second.state;
    // The environment's password counts as given until the device takes it (then accepted, so
    // that requests answer the last challenge at once instead of asking without credentials
    // first) or refuses it.
    const auto entry = std::find_if(m_entries.begin(), m_entries.end(),
                                    [&](const DeviceEntry& e) { return e.guid == guid; });
    // The variable is read afresh, so one that is unset or empty by now does not count. After a
    // refusal it is ignored until forgetPassword() clears the mark.
    if (entry != m_entries.end() && !entry->passwordEnv.empty() &&
        (it == m_passwords.end() || !it->second.environmentRefused))
        if (const char* value = std::getenv(entry->passwordEnv.c_str()); value && *value)
            return it != m_passwords.end() && it->second.fromEnvironment &&
                           it->second.state == PasswordState::kAccepted
                       ? PasswordState::kAccepted
                       : PasswordState::kGiven;
    return PasswordState::kNone;
}

void CDeviceRegistry::confirmPassword(const std::string& guid, uint64_t version)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto it = m_passwords.find(guid);
        // The version has to be that of the password used in the request. Version 0 also belongs
        // to a record without a password, so it counts only if the environment supplied one.
        // Requiring kGiven means that repeated successes do not notify the listeners each time.
        if (it == m_passwords.end() || it->second.version != version ||
            (version == 0 && !it->second.fromEnvironment) ||
            it->second.state != PasswordState::kGiven)
            return;
        it->second.state = PasswordState::kAccepted;
    }
    notify({RegistryChange::kPassword, guid});
}

void CDeviceRegistry::refusePassword(const std::string& guid, uint64_t version)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto it = m_passwords.find(guid);
        // A late refusal must not hit a newer password: if a request went out with version 3 and
        // the user has since typed version 4, the refusal of 3 ends here. The same holds for a
        // second refusal of a password already refused.
        if (it == m_passwords.end() || it->second.version != version ||
            (version == 0 && !it->second.fromEnvironment) ||
            it->second.state == PasswordState::kRefused)
            return;
        PasswordRecord& record = it->second;
        scrub(record.secret);
        record.state = PasswordState::kRefused;
        // Remembered separately from the state, because a password typed in later resets the state
        // but should not bring the refused variable back into use.
        record.environmentRefused = record.environmentRefused || record.fromEnvironment;
        record.fromEnvironment = false;
        // A refused keyring password is not read again in this run either.
        record.keyringRead = true;
    }
    notify({RegistryChange::kPassword, guid});
}

// Drops the password whatever its version and returns to kNone, not kRefused, so the environment
// variable gets another chance. keyringRead is left as it is: a keyring already read in this run
// is not read again.
void CDeviceRegistry::forgetPassword(const std::string& guid)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto it = m_passwords.find(guid);
        if (it == m_passwords.end())
            return;
        scrub(it->second.secret);
        it->second.state = PasswordState::kNone;
        it->second.version = 0;
        it->second.fromEnvironment = false;
        it->second.environmentRefused = false;
    }
    notify({RegistryChange::kPassword, guid});
}

// Despite the shared name this acts as a refusal: the state becomes kRefused, and nothing happens
// if the version is no longer current.
void CDeviceRegistry::forgetPassword(const std::string& guid, uint64_t version)
{
    refusePassword(guid, version);
}

// Changes the keyring first and the entry's flag second, so a keyring failure leaves the flag as
// it was. With `remember` true but no password known, nothing is stored and only the flag is set.
bool CDeviceRegistry::setRememberPassword(const std::string& guid, bool remember,
                                          std::string* error)
{
    std::string known;
    DeviceEntry entry;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto it = std::find_if(m_entries.begin(), m_entries.end(),
                                     [&](const DeviceEntry& e) { return e.guid == guid; });
        if (it == m_entries.end()) {
            setError(error, "no device with GUID " + guid);
            return false;
        }
        entry = *it;
        // A copy for use outside the lock; it is empty after a refusal. Both ways out of the store
        // step below wipe it.
        if (const auto pw = m_passwords.find(guid); pw != m_passwords.end())
            known = pw->second.secret;
    }
    if (remember && !known.empty() &&
        !Keyring::store(guid, keyringLabel(entry), known, error)) {
        scrub(known);
        return false;
    }
    scrub(known);
    if (!remember && !Keyring::clear(guid, error))
        return false;
    // Nothing to write, so the file stays untouched and the listeners hear nothing.
    if (entry.keyring == remember)
        return true;
    return editEntry(
        guid,
        [remember](DeviceEntry& e, std::vector<DeviceEntry>&) {
            e.keyring = remember;
            return std::string();
        },
        error, nullptr);
}

bool CDeviceRegistry::keyringAvailable()
{
    return Keyring::available();
}

void CDeviceRegistry::setPasswordPrompt(
    std::function<std::optional<std::string>(const DeviceEntry&)> prompt)
{
    // An empty function has to be passed on as nullptr. Wrapped in the lambda below it would look
    // like a set question to ask(), and calling it would throw.
    if (!prompt) {
        setPasswordQuestion(nullptr);
        return;
    }
    // Fits the simpler prompt to the question interface: it sees only the device, not whether a
    // password was refused before, and its answers are not remembered in the keyring.
    setPasswordQuestion(
        [prompt = std::move(prompt)](const PasswordQuestion& q) -> std::optional<PasswordAnswer> {
            std::optional<std::string> answer = prompt(q.device);
            if (!answer)
                return std::nullopt;
            return PasswordAnswer{std::move(*answer), false};
        });
}

void CDeviceRegistry::setPasswordQuestion(
    std::function<std::optional<PasswordAnswer>(const PasswordQuestion&)> question)
{
    // ask() works on its own copy, so a question already open finishes with the old function.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_question = std::move(question);
}

// A device without a result counts as online, so that it is tried and not ruled out before its
// first probe.
bool CDeviceRegistry::isOnline(const std::string& guid) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_online.find(guid);
    return it == m_online.end() || it->second;
}

// Held in memory for this run. Listeners are not notified, so whoever shows the state has to ask
// for it.
void CDeviceRegistry::setOnline(const std::string& guid, bool online)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_online[guid] = online;
}

void CDeviceRegistry::abortProbes(bool abort)
{
    g_abortProbes.store(abort);
}

// Tests one device and waits for the result. An unknown GUID gives false and records nothing,
// while an address that cannot be split is recorded as offline.
bool CDeviceRegistry::probe(const std::string& guid, int timeoutMs,
                            const std::atomic<bool>* cancel)
{
    const std::optional<DeviceEntry> entry = find(guid);
    if (!entry)
        return false;
    std::string host;
    int port = 0;
    const bool reached =
        splitHostPort(entry->baseUrl, host, port) && connectWithin(host, port, timeoutMs, cancel);
    // A cancelled probe also ends with `reached` false, which says nothing about the device, so
    // the earlier state is kept.
    if (!probeCancelled(cancel))
        setOnline(guid, reached);
    return reached;
}

void CDeviceRegistry::probeAll(int timeoutMs, const std::atomic<bool>* cancel)
{
    const std::vector<DeviceEntry> entries = list();
    // In parallel, so that a few unreachable devices cost one time-out, not one each.
    std::vector<std::thread> probes;
    probes.reserve(entries.size());
    for (const DeviceEntry& e : entries) {
        // The thread gets its own copy of the entry, but `cancel` is a bare pointer: the flag has
        // to live until this method returns.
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
    // Every thread has to be joined before the vector goes, or std::thread would end the program.
    // It also means that the results are recorded once this returns.
    for (std::thread& t : probes)
        t.join();
}

} // namespace Drumvel
