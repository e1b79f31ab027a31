// Finds and loads the AI modules of the plug-in folder through QLibrary and their two entry points.
#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QLibrary;
class QWidget;

namespace Olvaria {
class IAIInterface;
class IAIWidget;
} // namespace Olvaria

namespace EventDashClient {

// One module that loaded: its library (kept loaded for the life of the process, since its code
// backs the objects it handed out) and its interface object, which the loader owns.
struct LoadedModule
{
    QString filePath;
    QString objectName;
    QString displayName;
    QString iconUrl;
    QString dllName;
    QLibrary* library = nullptr;
    Olvaria::IAIInterface* interface = nullptr;
    Olvaria::IAIWidget* widget = nullptr; // owned by its Qt parent
};

class PluginLoader
{
public:
    // `folder` must be an absolute path: modules are never looked up relative to the working
    // directory.
    explicit PluginLoader(QString folder);
    ~PluginLoader();
    PluginLoader(const PluginLoader&) = delete;
    PluginLoader& operator=(const PluginLoader&) = delete;

    // The installed plug-in folder: <libdir>/eventdash/plugins, found relative to the program.
    static QString defaultFolder();

    // Checks a candidate file before anything of it runs: a regular file (no symbolic link) named
    // lib*.so, owned by the current user or root, not writable by group or others.
    // Empty text when acceptable, else why not (for the log and the user).
    static QString checkCandidate(const QString& absoluteFilePath);

    // Loads every acceptable module of the folder, in file name order, and asks each for its widget
    // with `widgetParent` as parent. Returns the number loaded.
    int loadAll(QWidget* widgetParent);

    const std::vector<LoadedModule>& modules() const { return m_modules; }
    // One readable sentence per module file that was skipped or failed, and per folder problem.
    const QStringList& problems() const { return m_problems; }
    const QString& folder() const { return m_folder; }

    // Deletes the interface objects. The widgets must be gone first (the window deletes them).
    void releaseInterfaces();

private:
    bool loadOne(const QString& filePath, QWidget* widgetParent);

    QString m_folder;
    std::vector<LoadedModule> m_modules;
    QStringList m_problems;
};

} // namespace EventDashClient
