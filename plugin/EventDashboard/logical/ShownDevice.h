// Which device the dashboard showed last, kept in a small file of the module's own beside its
// settings, so that a restart shows that device again.
#pragma once

#include <string>
#include <vector>

class QString;

namespace EventDashboard {

class CShownDeviceStore
{
public:
    // The process-wide store on <component folder>EventDashboardView.ini.
    static CShownDeviceStore& Instance();
    explicit CShownDeviceStore(std::string strPathUtf8);

    // The GUID shown last; empty when none was kept or the file cannot be read.
    std::string load() const;
    // false (logged) when the file cannot be written; the dashboard goes on without it.
    bool save(const std::string& strGuid);
    const std::string& path() const { return m_strPath; }

private:
    std::string m_strPath;
};

// The device a starting dashboard shows: the remembered one while it is still registered, else
// the device of the settings row read last (the settings table's own rule), else the first
// registered device (which then has no settings yet). Empty when there is none.
std::string chooseStartDevice(const std::string& strRemembered,
                              const std::vector<std::string>& vecRegistered,
                              const std::string& strLastRow);

// What the dashboard keeps for a device that is removed: its settings row, its cached result, its
// picked period, and the remembered device when it was this one. false with the reason when something stays.
bool forgetDevice(const std::string& strGuid, QString* error);

} // namespace EventDashboard
