// The client's layout options from client.ini in the settings folder.
#include "Drumvel/ConfigMgr.h"

#include "Kestova/UserDataPath.h"
#include "Vorlek/Singleton.h"

#include <QFileInfo>
#include <QSettings>

namespace Drumvel {

// The result of load() is ignored because a failure leaves the default of 1. The file name is
// appended without a separator, so configRoot() has to end with one.
CConfigMgr::CConfigMgr()
{
    load(Vorlek::CSingleton<Kestova::CUserDataPath>::Instance().configRoot() + "client.ini");
}

bool CConfigMgr::load(const std::string& iniPath)
{
    const QString path = QString::fromStdString(iniPath);
    // QSettings reports no error for a missing file, so existence is tested separately.
    if (!QFileInfo(path).isFile())
        return false;
    QSettings settings(path, QSettings::IniFormat);
    if (settings.status() != QSettings::NoError)
        return false;
    bool ok = false;
    const int compact = settings.value("Layout/CompactLayout", 1).toInt(&ok);
    iCompactLayout = ok ? compact : 1;
    return true;
}

} // namespace Drumvel
