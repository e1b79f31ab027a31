// The client's device registry: devices.json in the settings folder (never a password), plus
// in-memory passwords and reachability.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace Drumvel {

struct DeviceEntry
{
    std::string guid;    // made by add()
    std::string name;    // shown to the user
    std::string baseUrl; // "http://127.0.0.1:8080" or "https://..."
    std::string user;
    std::string passwordEnv; // name of the environment variable that holds the password; empty:
                             // asked at first use
    std::string caFile;      // optional CA bundle for https devices
    std::string site;        // group row in the device tree; empty = "All devices"
    // SHA-256 of the certificate the user chose to trust for this device (of its DER form, 64
    // lowercase hex digits); empty: the certificate must be trusted through the CA store or caFile.
    std::string pinnedSha256;
    // The password is remembered in the desktop's keyring (Secret Service); off unless chosen.
    bool keyring = false;
};

// Why add(), update() or remove() refused.
enum class RegistryFailure
{
    kNone,
    kInvalid,       // a field is wrong (see the error text)
    kDuplicateName, // another device has that name (ignoring case)
    kNoSuchDevice,
    kFileProblem, // devices.json cannot be read or written
};

// What the client knows about a device's password.
enum class PasswordState
{
    kNone,     // none known: nothing that needs a login is sent
    kGiven,    // known, not yet accepted by the device
    kAccepted, // the device accepted it
    kRefused,  // the device refused it: it is not sent again until another one is given
};

// What a request to a device needs of the registry, read in one call (DeviceRegistry::access).
struct DeviceAccess
{
    DeviceEntry entry;
    bool online = true;
    // Only looked up for a device that is online: an offline one is not asked for a password.
    std::optional<std::string> password;
    uint64_t passwordVersion = 0; // as password(guid, version) gives it
    PasswordState passwordState = PasswordState::kNone;
};

// The password question the client shows (on the GUI thread only).
struct PasswordQuestion
{
    DeviceEntry device;
    bool refusedBefore = false;    // the device refused the last one
    bool keyringAvailable = false; // "remember in the keyring" can be offered
};

struct PasswordAnswer
{
    std::string password; // never empty
    bool remember = false;
};

// A change of the registry, told to the listeners.
struct RegistryChange
{
    enum Kind
    {
        kDevices,  // a device was added, edited, removed, trusted differently
        kPassword, // a device's PasswordState changed
    };
    Kind kind = kDevices;
    std::string guid; // the device concerned
};

// The file is JSON: {"version": 1, "devices": [{"guid": ..., "name": ..., "baseUrl": ..., "user":
// ..., "passwordEnv": ..., "caFile": ..., "site": ..., "pinnedSha256": ..., "keyring": bool}]}. A "password" key in a hand-edited file is
// ignored and dropped by the next write. Writes go to a temporary file in the same folder, are
// synced and renamed over the old file, so a crash leaves either the old or the new registry; the
// file is 0600.
//
// Thread-safe (one mutex inside): Mirsk calls find()/password()/isOnline() from worker threads.
class CDeviceRegistry
{ // devices.json in Kestova's configRoot(); thread-safe (mutex inside)
public:
    static CDeviceRegistry& Instance();             // the registry of the settings folder
    explicit CDeviceRegistry(std::string filePath); // tests use their own file; reads it at once
    CDeviceRegistry(const CDeviceRegistry&) = delete;
    CDeviceRegistry& operator=(const CDeviceRegistry&) = delete;

    // Re-reads the file (a missing file is an empty registry). false with a readable `error` when
    // the file cannot be read or is not a registry; the entries read before are kept then. add()
    // and remove() read the file again first and refuse to write while it is damaged, so it is
    // never replaced without notice.
    bool reload(std::string* error = nullptr);
    std::vector<DeviceEntry> list() const;
    std::optional<DeviceEntry> find(const std::string& guid) const;
    // The entry, whether it is online and, when it is, its password (as password(guid, version),
    // which may ask on the GUI thread) and that password's state; nullopt for an unknown GUID.
    std::optional<DeviceAccess> access(const std::string& guid);
    // Returns the new GUID, "" on failure (invalid entry, a name already used ignoring case,
    // damaged file, write failure: see `error` and `failure`). The file is read again first, so
    // entries added by another process are kept.
    std::string add(DeviceEntry entry, std::string* error = nullptr,
                    RegistryFailure* failure = nullptr);
    // Replaces the entry with entry.guid, with add()'s checks. A pin carried over unchanged is
    // dropped when the URL's scheme, host or port changes (it was for the other address); a
    // change of URL or user forgets the password in memory.
    bool update(const DeviceEntry& entry, std::string* error = nullptr,
                RegistryFailure* failure = nullptr);
    // Also forgets the device's password and its keyring item.
    bool remove(const std::string& guid, std::string* error = nullptr,
                RegistryFailure* failure = nullptr);
    // The device by GUID, else by name ignoring case.
    std::optional<DeviceEntry> resolve(const std::string& nameOrGuid) const;
    // Trusts the certificate with this SHA-256 (hex, any case, ':' allowed) for the device; ""
    // removes the pin.
    bool pinCertificate(const std::string& guid, const std::string& sha256,
                        std::string* error = nullptr);
    // The CA bundle for the device's certificate; "" removes it. The file must be readable
    // (Mirsk::checkCaFile says whether it holds a certificate).
    bool setCaFile(const std::string& guid, const std::string& path, std::string* error = nullptr);
    const std::string& filePath() const { return m_filePath; }

    // The password: one kept in memory (setPassword, askPassword, an answer of the question), else
    // the entry's environment variable (not after the device refused its value), else the
    // keyring (entries with `keyring`, read once), else the question. Never empty; nullopt when
    // none is known. Never written anywhere but the keyring, and there only when chosen. The
    // question runs without the registry's lock held, one at a time, and only on the GUI thread
    // (the application object's thread, when there is one): a worker thread gets no password
    // rather than wait for a question the GUI thread may not be free to show.
    std::optional<std::string> password(const std::string& guid);
    // The password as above, and the version of the one kept in memory (0: none was).
    std::optional<std::string> password(const std::string& guid, uint64_t& version);
    // Keeps `password` in memory (state kGiven) and, with `remember`, in the keyring (the entry's
    // `keyring` is set). false for an empty password or an unknown device.
    bool setPassword(const std::string& guid, std::string password, bool remember = false);
    // Asks the question again (GUI thread only), also for a device whose password is in the
    // environment or was refused: the answer, kept in memory, is used from then on. nullopt when
    // there is no question, no such device, or the question was cancelled (the state stays).
    std::optional<std::string> askPassword(const std::string& guid);
    // On the GUI thread before work that needs the password: asks when none is known (kNone),
    // never after a refusal. true when a password is known afterwards.
    bool ensurePassword(const std::string& guid);
    PasswordState passwordState(const std::string& guid) const;
    // The device accepted / refused the password of `version` (as password() gave it). Nothing
    // happens when another one was given meanwhile: a late refusal must not drop a new password.
    void confirmPassword(const std::string& guid, uint64_t version);
    void refusePassword(const std::string& guid, uint64_t version);
    void forgetPassword(const std::string& guid); // back to kNone (the keyring keeps its item)
    // Same as refusePassword (kept for callers that only knew "forget").
    void forgetPassword(const std::string& guid, uint64_t version);
    // Turns the keyring option of the device on (stores the password known in memory, if any) or
    // off (deletes its keyring item). Writes devices.json.
    bool setRememberPassword(const std::string& guid, bool remember, std::string* error = nullptr);
    static bool keyringAvailable();
    // A question of the old form: its answer is never remembered in the keyring.
    void setPasswordPrompt(std::function<std::optional<std::string>(const DeviceEntry&)> prompt);
    void setPasswordQuestion(
        std::function<std::optional<PasswordAnswer>(const PasswordQuestion&)> question);

    // Listeners are called on the thread that made the change, without the registry's lock held
    // (they may call the registry). Returns an id for removeChangeListener.
    int addChangeListener(std::function<void(const RegistryChange&)> listener);
    void removeChangeListener(int id);

    // Reachability: last probe result per device (unknown counts as online).
    bool isOnline(const std::string& guid) const;
    void setOnline(const std::string& guid, bool online);
    // TCP connect to each base URL's host:port, all at once, and updates isOnline; blocks up to
    // timeoutMs. `cancel` (may be null) set from another thread, or abortProbes(), ends it within
    // about 50 ms without changing what is known.
    void probeAll(int timeoutMs = 1000, const std::atomic<bool>* cancel = nullptr);
    // The same for one device; returns (and keeps) whether it answered.
    bool probe(const std::string& guid, int timeoutMs = 1000,
               const std::atomic<bool>* cancel = nullptr);
    // true: every running and later probe ends at once (the client quitting); false lets them run.
    static void abortProbes(bool abort = true);

    // Checks an entry as add() does: a name, a user, an http:// or https:// URL with a host, an
    // environment variable name made of letters, digits and '_'. Empty text when valid, else the
    // reason (translated, context "Drumvel::CDeviceRegistry").
    static std::string validate(const DeviceEntry& entry);
    // The reason a base URL cannot be used (http or https, a host, an optional port 1..65535, no
    // user name or password, nothing after the port but an optional path), "" when it can.
    static std::string urlProblem(const std::string& baseUrl);
    // "" when `name` can be given to a device (not empty, not used by another device than
    // `exceptGuid`, ignoring case), else the reason.
    std::string nameProblem(const std::string& name, const std::string& exceptGuid = "") const;

private:
    struct PasswordRecord
    {
        std::string secret; // empty: none in memory
        uint64_t version = 0;
        PasswordState state = PasswordState::kNone;
        bool fromEnvironment = false;
        bool environmentRefused = false; // the variable's value is not used again
        bool keyringRead = false;        // looked up once per run
    };

    bool readFileLocked(std::string* error);
    bool writeFileLocked(const std::vector<DeviceEntry>& entries, std::string* error);
    // Re-reads, applies `change` to the entry with `guid`, writes. The change returns "" or why
    // it refuses.
    bool editEntry(const std::string& guid,
                   const std::function<std::string(DeviceEntry&, std::vector<DeviceEntry>&)>& change,
                   std::string* error, RegistryFailure* failure);
    std::string nameProblemLocked(const std::string& name, const std::string& exceptGuid) const;
    void keepPasswordLocked(const std::string& guid, std::string secret, bool fromEnvironment);
    void notify(const RegistryChange& change);
    std::optional<std::string> ask(const std::string& guid, bool onlyWhenNone, uint64_t& version);

    const std::string m_filePath;
    mutable std::mutex m_mutex;
    std::vector<DeviceEntry> m_entries;
    std::map<std::string, PasswordRecord> m_passwords;
    uint64_t m_lastPasswordVersion = 0;
    std::map<std::string, bool> m_online;
    std::function<std::optional<PasswordAnswer>(const PasswordQuestion&)> m_question;
    std::mutex m_promptMutex; // one question at a time, never while m_mutex is held
    // The thread whose question is open: a call from inside that question's dialog (a timer in its
    // event loop) must not lock m_promptMutex a second time on the same thread.
    std::atomic<std::thread::id> m_questionThread{};
    std::mutex m_listenerMutex;
    std::map<int, std::function<void(const RegistryChange&)>> m_listeners;
    int m_lastListener = 0;
};

// host and port of an http(s) base URL (default port 80 / 443). false when the URL has no host.
bool splitHostPort(const std::string& baseUrl, std::string& host, int& port);

} // namespace Drumvel
