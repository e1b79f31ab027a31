// The client's per-user folders (settings, data, logs), created private (0700) on first use.
#pragma once

#include <mutex>
#include <string>

namespace Kestova {

// Reached as Vorlek::CSingleton<Kestova::CUserDataPath>::Instance(), the one instance of the
// process. Thread-safe.
//
// With a data folder, given to setDataRoot() (the client's --data-dir) or else in the environment
// variable EVENTDASH_DATA_DIR, everything is kept in that one folder: configRoot() and dataRoot()
// are that folder, logRoot() its logs/ folder.
//
// Without one, the files follow the XDG base folders, as QStandardPaths names them for the
// application "eventdash" (relative XDG_* values are ignored, as the XDG rules say):
//   configRoot()  $XDG_CONFIG_HOME/eventdash/ or ~/.config/eventdash/: device registry, settings,
//                 window state;
//   dataRoot()    $XDG_DATA_HOME/eventdash/ or ~/.local/share/eventdash/: the modules' files;
//   logRoot()     $XDG_STATE_HOME/eventdash/logs/ or ~/.local/state/eventdash/logs/.
// A data root that already holds a device registry or client.ini from when everything was kept
// there, while the config folder holds neither, stays the config root too, so that existing
// installations keep their devices and settings.
//
// Every returned folder ends in '/' and exists (missing folders are created with mode 0700); when a
// folder cannot be created the text is still returned and the failure is logged, so that the
// caller's own open fails with its own message.
class CUserDataPath
{
public:
    CUserDataPath() = default;
    CUserDataPath(const CUserDataPath&) = delete;
    CUserDataPath& operator=(const CUserDataPath&) = delete;

    std::string configRoot() const;
    std::string dataRoot() const;
    std::string logRoot() const;
    // dataRoot() + "components/": the folder in which plug-ins keep their own files. The text is in
    // the local code page (UTF-8 on this platform) and ends in a separator, so a file name can be
    // appended directly.
    std::string componentPath() const;

    // The client's --data-dir, for this instance only: the process environment is left alone, so a
    // child process is given the folder on its own command line or environment. An empty text
    // drops the override.
    void setDataRoot(const std::string& folder);

private:
    // The single folder, or empty when the XDG folders apply; caller holds m_mutex.
    std::string singleFolder() const;
    // The single folder, else eventdash/ in the XDG folder `xdgName`; caller holds m_mutex.
    std::string userFolder(const char* xdgName, const char* fallback) const;

    mutable std::mutex m_mutex;
    std::string m_override;
};

// Creates `folder` and its missing parents with mode 0700. True when it exists as a folder
// afterwards.
bool makePrivateFolders(const std::string& folder, std::string* error = nullptr);

} // namespace Kestova
