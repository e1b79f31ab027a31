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
};

// The file is JSON: {"version": 1, "devices": [{"guid": ..., "name": ..., "baseUrl": ..., "user":
// ..., "passwordEnv": ..., "caFile": ..., "site": ...}]}. A "password" key in a hand-edited file is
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
    // Returns the new GUID, "" on failure (invalid entry, damaged file, write failure: see
    // `error`). The file is read again first, so entries added by another process are kept.
    std::string
    add(DeviceEntry entry,
        std::string* error = nullptr); // returns the new GUID, "" on failure; atomic write, 0600
    bool remove(const std::string& guid, std::string* error = nullptr);
    const std::string& filePath() const { return m_filePath; }

    // The password: one kept in memory (setPassword, askPassword, an answer of the prompt), else
    // the entry's environment variable, else the prompt callback (its answer is kept in memory).
    // Never written anywhere. The prompt runs without the registry's lock held, one prompt at a
    // time, and only on the GUI thread (the application object's thread, when there is one): a
    // worker thread gets no password rather than wait for a question the GUI thread may not be free
    // to show.
    std::optional<std::string> password(const std::string& guid);
    void setPassword(const std::string& guid, std::string password);
    // Asks the prompt again (GUI thread only), also for a device whose password is in the
    // environment: the answer, kept in memory, is used from then on instead. nullopt when there is
    // no prompt, no such device, or the question was cancelled (the known password then stays).
    std::optional<std::string> askPassword(const std::string& guid);
    void forgetPassword(const std::string& guid); // e.g. after the device refused it
    // The same, but only when the password in memory is still the one of `version` (as password()
    // gave it): a refusal of an old password must not drop one typed in meanwhile.
    void forgetPassword(const std::string& guid, uint64_t version);
    // The password as above, and the version of the one kept in memory (0: none was).
    std::optional<std::string> password(const std::string& guid, uint64_t& version);
    void setPasswordPrompt(std::function<std::optional<std::string>(const DeviceEntry&)> prompt);

    // Reachability: last probe result per device (unknown counts as online).
    bool isOnline(const std::string& guid) const;
    void setOnline(const std::string& guid, bool online);
    // TCP connect to each base URL's host:port, all at once, and updates isOnline; blocks up to
    // timeoutMs. `cancel` (may be null) set from another thread, or abortProbes(), ends it within
    // about 50 ms without changing what is known.
    void probeAll(int timeoutMs = 1000, const std::atomic<bool>* cancel = nullptr);
    // true: every running and later probe ends at once (the client quitting); false lets them run.
    static void abortProbes(bool abort = true);

    // Checks an entry as add() does: a name, an http:// or https:// URL with a host, an environment
    // variable name made of letters, digits and '_'. Empty text when valid, else the reason.
    static std::string validate(const DeviceEntry& entry);

private:
    bool readFileLocked(std::string* error);
    bool writeFileLocked(const std::vector<DeviceEntry>& entries, std::string* error);

    const std::string m_filePath;
    mutable std::mutex m_mutex;
    std::vector<DeviceEntry> m_entries;
    std::map<std::string, std::string> m_passwords;
    std::map<std::string, uint64_t> m_passwordVersions; // of m_passwords' entries
    uint64_t m_lastPasswordVersion = 0;
    std::map<std::string, bool> m_online;
    std::function<std::optional<std::string>(const DeviceEntry&)> m_prompt;
    std::mutex m_promptMutex; // one prompt at a time, never while m_mutex is held
};

// host and port of an http(s) base URL (default port 80 / 443). false when the URL has no host.
bool splitHostPort(const std::string& baseUrl, std::string& host, int& port);

} // namespace Drumvel
