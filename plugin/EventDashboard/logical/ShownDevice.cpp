// The remembered device of the dashboard, in an ini file beside the settings.
#include "EventDashboard/logical/ShownDevice.h"

#include "EventDashboard/logical/EventDashboardCfgDB.h"
#include "EventDashboard/logical/PeriodChoiceStore.h"
#include "EventDashboard/logical/ResultCache.h"

#include "Kestova/UserDataPath.h"
#include "Vorlek/Log.h"
#include "Vorlek/Singleton.h"

#include <QCoreApplication>
#include <QSettings>
#include <QString>

#include <algorithm>

namespace EventDashboard {

namespace {

// Remembers one device GUID in an ini file, picks the device a starting dashboard opens with, and
// clears what is kept for a removed device. load and save each open the file anew and hold no copy
// in memory, so a load reads what the file has at that moment. An empty GUID stands for no device
// throughout: load returns it on failure, and forgetDevice saves it to clear the memory.
const char* const kKey = "dashboard/shownDevice";

} // namespace

CShownDeviceStore& CShownDeviceStore::Instance()
{
    // Built on the first call and kept for the life of the process, so the path is settled then.
    // The file name is joined on without a separator.
    static CShownDeviceStore store(
        Vorlek::CSingleton<Kestova::CUserDataPath>::Instance().componentPath() +
        "EventDashboardView.ini");
    return store;
}

CShownDeviceStore::CShownDeviceStore(std::string strPathUtf8) : m_strPath(std::move(strPathUtf8))
{
}

std::string CShownDeviceStore::load() const
{
    const QSettings settings(QString::fromStdString(m_strPath), QSettings::IniFormat);
    // A file that does not exist yet is no error to QSettings; the missing key then reads as an
    // empty string, the same result as a failed read.
    if (settings.status() != QSettings::NoError)
        return std::string();
    return settings.value(QLatin1String(kKey)).toString().toStdString();
}

bool CShownDeviceStore::save(const std::string& strGuid)
{
    QSettings settings(QString::fromStdString(m_strPath), QSettings::IniFormat);
    settings.setValue(QLatin1String(kKey), QString::fromStdString(strGuid));
    // setValue only changes the value in memory; sync writes it out, so the status has to be
    // checked after it to notice a file that cannot be written.
    settings.sync();
    if (settings.status() != QSettings::NoError) {
        VLOG_WARN("the device shown is not kept: %s cannot be written", m_strPath.c_str());
        return false;
    }
    return true;
}

std::string chooseStartDevice(const std::string& strRemembered,
                              const std::vector<std::string>& vecRegistered,
                              const std::string& strLastRow)
{
    // The empty check makes a missing memory fall through to the next choice, even if the
    // registered list held an empty entry.
    const auto registered = [&](const std::string& guid) {
        return !guid.empty() &&
               std::find(vecRegistered.begin(), vecRegistered.end(), guid) != vecRegistered.end();
    };
    if (registered(strRemembered))
        return strRemembered;
    // Taken as given, without a lookup in vecRegistered. With "A" remembered, "B" and "C"
    // registered and "C" as last row, the result is "C"; with no last row it is "B".
    if (!strLastRow.empty())
        return strLastRow;
    return vecRegistered.empty() ? std::string() : vecRegistered.front();
}

bool forgetDevice(const std::string& strGuid, QString* error)
{
    // Refused before any store is touched; an empty GUID would also equal what load() returns when
    // nothing is remembered.
    if (strGuid.empty()) {
        if (error)
            *error = QCoreApplication::translate("EventDashboard", "No device was named.");
        return false;
    }
    CEventDashboardCfgDB& store = CEventDashboardCfgDB::Instance();
    const bool rowGone = store.DeleteByDeviceGUID(strGuid);
    // Runs even when the settings row could not be deleted, so one failure does not leave the
    // other data behind.
    const bool cacheGone = CResultCache::Instance().remove(strGuid);
    CShownDeviceStore& shown = CShownDeviceStore::Instance();
    // Cleared only for this device, so removing another one keeps the remembered choice. The
    // outcome of the save does not affect the return value.
    if (shown.load() == strGuid)
        shown.save(std::string());
    // A convenience like the device shown: a choice left behind is logged by its store and
    // harmless, as a device added again under this GUID would only start with that period.
    CPeriodChoiceStore::Instance().remove(strGuid);
    if (rowGone && cacheGone)
        return true;
    // When both deletions failed, only the settings message is reported. `error` may be null, and
    // it is left unchanged on success.
    if (error)
        *error = !rowGone
                     ? QCoreApplication::translate("EventDashboard",
                                                   "The device's dashboard settings could not be "
                                                   "deleted: %1")
                           .arg(QString::fromStdString(store.lastWriteError()))
                     : QCoreApplication::translate(
                           "EventDashboard",
                           "The device's stored dashboard figures could not be deleted.");
    return false;
}

} // namespace EventDashboard
