// Removing a device's data from the modules: each module exports its own forgetAIDevice.
#include "DeviceData.h"

#include "PluginLoader.h"

#include "Olvaria/AIDeviceData.h"
#include "Vorlek/Log.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>
#include <QStringList>

namespace EventDashClient {

// Finds a named function in the module files of a folder and uses it to have each module delete
// its data about one device. moduleFunctions applies PluginLoader's file checks, loads what passes
// and collects the pointers; forgetDeviceData then calls them in file name order. The libraries
// must stay loaded while those pointers are in use.
std::vector<QFunctionPointer> moduleFunctions(const QString& folder, const char* symbol)
{
    std::vector<QFunctionPointer> found;
    const QDir dir(folder);
    const QStringList names = dir.entryList({QStringLiteral("lib*.so")}, QDir::Files, QDir::Name);
    for (const QString& name : names) {
        const QString filePath = dir.absoluteFilePath(name);
        const QString refused = PluginLoader::checkCandidate(filePath);
        if (!refused.isEmpty()) {
            VLOG_WARN("module \"%s\" skipped: %s", filePath.toLocal8Bit().constData(),
                      refused.toLocal8Bit().constData());
            continue;
        }
        // The application owns the handle when the symbol is found. Deleting a QLibrary does not
        // unload its file, so the pointers do not depend on this object.
        auto* library = new QLibrary(filePath, QCoreApplication::instance());
        if (!library->load()) {
            VLOG_WARN("module \"%s\" failed to load: %s", filePath.toLocal8Bit().constData(),
                      library->errorString().toLocal8Bit().constData());
            delete library;
            continue;
        }
        if (QFunctionPointer function = library->resolve(symbol)) {
            found.push_back(function);
            continue;
        }
        library->unload(); // only drops this handle's reference: a loaded module stays
        delete library;
    }
    return found;
}

bool forgetDeviceData(const QString& pluginFolder, const std::string& guid, QString* error)
{
    QStringList problems;
    // A failing module does not stop the loop: the others still delete their data, and the reasons
    // are joined into one text.
    for (QFunctionPointer function : moduleFunctions(pluginFolder, "forgetAIDevice")) {
        QString problem;
        if (!reinterpret_cast<Olvaria::ForgetAIDeviceFn>(function)(guid.c_str(), &problem))
            problems << problem;
    }
    if (problems.isEmpty())
        return true;
    if (error)
        *error = problems.join(QLatin1Char(' '));
    return false;
}

} // namespace EventDashClient
