// The client's per-user data folders (data root, component folder), created private (0700) on first
// use.
#pragma once

#include <mutex>
#include <string>

namespace Kestova {

// Reached as Vorlek::CSingleton<Kestova::CUserDataPath>::Instance(). Thread-safe.
//
// The data root is, in order of precedence: the folder given to setDataRoot(), the environment
// variable EVENTDASH_DATA_DIR, $XDG_DATA_HOME/eventdash, ~/.local/share/eventdash. Every returned
// folder ends in '/' and exists (missing folders are created with mode 0700); when a folder cannot
// be created the text is still returned and the failure is logged, so that the caller's own open
// fails with its own message.
class CUserDataPath
{
public:
    CUserDataPath() = default;
    CUserDataPath(const CUserDataPath&) = delete;
    CUserDataPath& operator=(const CUserDataPath&) = delete;

    std::string dataRoot() const;
    // dataRoot() + "components/": the folder in which plug-ins keep their own files. The text is in
    // the local code page (UTF-8 on this platform) and ends in a separator, so a file name can be
    // appended directly.
    std::string componentPath() const;

    // The client's --data-dir. Also exports EVENTDASH_DATA_DIR so that child processes (and any
    // later CUserDataPath) agree. An empty text drops the override (the environment stays as it
    // is).
    void setDataRoot(const std::string& folder);

private:
    std::string rootFolder() const; // without creating anything; caller holds m_mutex

    mutable std::mutex m_mutex;
    std::string m_override;
};

// Creates `folder` and its missing parents with mode 0700. True when it exists as a folder
// afterwards.
bool makePrivateFolders(const std::string& folder, std::string* error = nullptr);

} // namespace Kestova
