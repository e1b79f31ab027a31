// The modules' own data about a device (settings, cached results), removed with the device.
#pragma once

#include <QFunctionPointer>
#include <QString>

#include <string>
#include <vector>

namespace EventDashClient {

// The exported function `symbol` of every acceptable module of `folder` (PluginLoader's checks),
// in file name order; the modules stay loaded (one already loaded is not loaded twice).
std::vector<QFunctionPointer> moduleFunctions(const QString& folder, const char* symbol);

// Asks every module of the folder that keeps data per device to delete that of `guid`
// ("forgetAIDevice", Olvaria/AIDeviceData.h). true when all that answered succeeded (also when no
// module keeps such data); otherwise false with the modules' reasons in `error`.
bool forgetDeviceData(const QString& pluginFolder, const std::string& guid, QString* error);

} // namespace EventDashClient
