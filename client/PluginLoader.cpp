// Loading of AI modules: folder and file checks, QLibrary, entry points, interface and widget.
#include "PluginLoader.h"

#include "EventDashConfig.h"
#include "Olvaria/AIInterface.h"
#include "Vorlek/Log.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

#include <sys/stat.h>
#include <unistd.h>

namespace EventDashClient {

namespace {

// Finds AI modules in one folder, checks them, loads them and keeps their interface objects and
// widgets. loadAll checks the folder and passes each matching file to loadOne, which checks the
// file, resolves its entry points, creates the interface and then the widget, and adds a record to
// m_modules only when all of that worked. A failure is logged and added to m_problems as a
// sentence for the user, and the next file is still tried. The interface objects are deleted by
// releaseInterfaces, which the destructor calls too.
QString tr(const char* text)
{
    return QCoreApplication::translate("EventDashClient::PluginLoader", text);
}

// Text for the log's %s. The result is a temporary, so its c_str() is valid only within the
// statement that calls this.
std::string local(const QString& text)
{
    return text.toLocal8Bit().toStdString();
}

// Another user or a world-writable folder could slip code into the client.
QString checkOwnerAndMode(const struct stat& st)
{
    const uid_t me = ::geteuid();
    // Root's files are accepted besides those of the effective user, since modules installed
    // system-wide belong to root.
    if (st.st_uid != me && st.st_uid != 0)
        return QCoreApplication::translate("EventDashClient::PluginLoader",
                                           "it belongs to another user");
    // Write permission for the group is enough to refuse: mode 0755 passes, 0775 does not.
    if (st.st_mode & (S_IWGRP | S_IWOTH))
        return QCoreApplication::translate("EventDashClient::PluginLoader",
                                           "other users may change it");
    return QString();
}

} // namespace

PluginLoader::PluginLoader(QString folder) : m_folder(std::move(folder)) {}

// The interfaces go first, while their modules' code is certainly still loaded. Only the QLibrary
// handles are deleted after that.
PluginLoader::~PluginLoader()
{
    releaseInterfaces();
    // Libraries stay loaded: objects of theirs (meta-objects, translators, statics) may outlive us.
    for (LoadedModule& module : m_modules)
        delete module.library;
}

// Built from the executable's folder and not from the working directory, so the result does not
// depend on where the client was started. It is absolute, as loadAll requires.
QString PluginLoader::defaultFolder()
{
    return QDir::cleanPath(QCoreApplication::applicationDirPath() +
                           QStringLiteral("/" EVENTDASH_PLUGIN_DIR_FROM_BIN));
}

// Returns why the file is refused, or an empty text when it is acceptable. The reasons are
// sentence parts that loadOne puts after "because", so they start in lower case and have no full
// stop. moduleFunctions uses the same check.
QString PluginLoader::checkCandidate(const QString& absoluteFilePath)
{
    const QString name = QFileInfo(absoluteFilePath).fileName();
    if (!name.startsWith(QLatin1String("lib")) || !name.endsWith(QLatin1String(".so")))
        return tr("its name is not lib<name>.so");
    struct stat st
    {
    };
    // lstat describes the link itself. With stat the link would be followed and the S_ISLNK test
    // below could never be true.
    if (::lstat(QFile::encodeName(absoluteFilePath).constData(), &st) != 0)
        return tr("it cannot be read");
    if (S_ISLNK(st.st_mode))
        return tr("it is a link to a file elsewhere");
    if (!S_ISREG(st.st_mode))
        return tr("it is not a regular file");
    return checkOwnerAndMode(st);
}

// Returns the number of modules loaded. A folder that is not absolute, does not exist or fails the
// owner and mode check gives 0 before any file in it is looked at.
int PluginLoader::loadAll(QWidget* widgetParent)
{
    if (m_folder.isEmpty() || !QDir::isAbsolutePath(m_folder)) {
        VLOG_ERROR("module folder \"%s\" is not an absolute path; no module loaded",
                   local(m_folder).c_str());
        m_problems << tr("The module folder \"%1\" is not a full path, so no AI module was loaded.")
                          .arg(m_folder);
        return 0;
    }
    const QString folder = QDir::cleanPath(m_folder);
    struct stat st
    {
    };
    // stat follows links, unlike the check of the files: the folder may itself be a link, and the
    // owner and mode tested are those of its target.
    if (::stat(QFile::encodeName(folder).constData(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        VLOG_WARN("module folder \"%s\" does not exist", local(folder).c_str());
        m_problems << tr("The module folder \"%1\" does not exist, so no AI module was loaded.")
                          .arg(folder);
        return 0;
    }
    const QString folderProblem = checkOwnerAndMode(st);
    if (!folderProblem.isEmpty()) {
        VLOG_ERROR("module folder \"%s\" refused: %s", local(folder).c_str(),
                   local(folderProblem).c_str());
        m_problems
            << tr("The module folder \"%1\" was not used because %2.").arg(folder, folderProblem);
        return 0;
    }

    QDir dir(folder);
    // System and Hidden let broken links and special files into the list, so they are reported as
    // refused instead of being passed over in silence. Sorting by name fixes which of two modules
    // with the same object name wins: the one in the earlier file.
    const QStringList names =
        dir.entryList({QStringLiteral("lib*.so")},
                      QDir::Files | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    int loaded = 0;
    for (const QString& name : names) {
        if (loadOne(dir.absoluteFilePath(name), widgetParent))
            ++loaded;
    }
    // Files that were found but failed have each added their own problem in loadOne, so this
    // message is kept for a folder without candidates.
    if (loaded == 0 && names.isEmpty()) {
        VLOG_WARN("no module in folder \"%s\"", local(folder).c_str());
        m_problems << tr("No AI module was found in the folder \"%1\".").arg(folder);
    }
    return loaded;
}

// Steps that fail before an interface exists unload the library; later ones delete the interface
// and leave the library loaded. m_modules changes only at the very end, so it holds no half-built
// module.
bool PluginLoader::loadOne(const QString& filePath, QWidget* widgetParent)
{
    const QString fileName = QFileInfo(filePath).fileName();
    const QString refused = checkCandidate(filePath);
    if (!refused.isEmpty()) {
        VLOG_WARN("module \"%s\" skipped: %s", local(filePath).c_str(), local(refused).c_str());
        m_problems
            << tr("The module file \"%1\" was not loaded because %2.").arg(fileName, refused);
        return false;
    }

    // An absolute path keeps the dynamic loader from searching the working directory or
    // LD_LIBRARY_PATH for it.
    auto library = std::make_unique<QLibrary>(filePath);
    if (!library->load()) {
        VLOG_ERROR("module \"%s\" failed to load: %s", local(filePath).c_str(),
                   local(library->errorString()).c_str());
        m_problems << tr("The module file \"%1\" could not be loaded (%2).")
                          .arg(fileName, library->errorString());
        return false;
    }

    // resolve() gives null for a missing symbol. Both are looked up before either is called, so a
    // library that merely fits the name pattern has none of these functions run.
    auto getInterface =
        reinterpret_cast<OlvariaGetAIInterfaceFn>(library->resolve("getAIInterface"));
    auto getWidget = reinterpret_cast<OlvariaGetAIWidgetFn>(library->resolve("getAIWidget"));
    if (!getInterface || !getWidget) {
        const char* missing = !getInterface && !getWidget ? "getAIInterface and getAIWidget"
                              : !getInterface             ? "getAIInterface"
                                                          : "getAIWidget";
        VLOG_WARN("module \"%s\" skipped: entry point %s missing", local(filePath).c_str(),
                  missing);
        library->unload();
        m_problems << tr("The file \"%1\" is not an AI module of this client and was skipped.")
                          .arg(fileName);
        return false;
    }

    Olvaria::IAIInterface* interface = getInterface();
    if (!interface) {
        VLOG_ERROR("module \"%s\": getAIInterface returned nothing", local(filePath).c_str());
        library->unload();
        m_problems << tr("The AI module \"%1\" did not start and was skipped.").arg(fileName);
        return false;
    }

    LoadedModule module;
    module.filePath = filePath;
    module.objectName = interface->getObjectName();
    module.displayName = interface->getAIName();
    module.iconUrl = interface->getAIIconUrl();
    module.dllName = interface->getAIDllName();
    // The object name identifies a module, so a second one with the same name is dropped even when
    // its file name differs. The test comes before the widget is created, which leaves only the
    // interface to delete.
    for (const LoadedModule& other : m_modules) {
        if (other.objectName == module.objectName) {
            VLOG_WARN("module \"%s\" skipped: object name \"%s\" already taken by \"%s\"",
                      local(filePath).c_str(), local(module.objectName).c_str(),
                      local(other.filePath).c_str());
            m_problems
                << tr("The AI module \"%1\" is loaded twice; the copy in \"%2\" was skipped.")
                       .arg(module.displayName, fileName);
            delete interface; // the library stays loaded: QLibrary never unloads on its own
            return false;
        }
    }

    // The exported function serves the newest interface object, which is ours.
    Olvaria::IAIWidget* widget = getWidget(widgetParent);
    // A null from the exported function is not final: the interface object is asked directly
    // before the module is given up.
    if (!widget)
        widget = interface->getAIWidget(widgetParent);
    if (!widget) {
        VLOG_ERROR("module \"%s\": no widget", local(filePath).c_str());
        m_problems << tr("The AI module \"%1\" has nothing to show and was skipped.")
                          .arg(module.displayName);
        delete interface;
        return false;
    }
    module.interface = interface;
    module.widget = widget;
    // Ownership of the handle passes to the record, and the destructor deletes it. On each earlier
    // return the unique_ptr deletes it instead.
    module.library = library.release();
    VLOG_INFO("module \"%s\" loaded from \"%s\"", local(module.objectName).c_str(),
              local(filePath).c_str());
    m_modules.push_back(module);
    return true;
}

// The records stay in m_modules, because the destructor still needs their library handles. Setting
// the pointers to null makes a second call harmless. The widgets are only forgotten here, not
// deleted.
void PluginLoader::releaseInterfaces()
{
    for (LoadedModule& module : m_modules) {
        delete module.interface;
        module.interface = nullptr;
        module.widget = nullptr;
    }
}

} // namespace EventDashClient
