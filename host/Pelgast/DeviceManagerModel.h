// Item models of the client's devices: a tree of sites and devices over
// tarnel::IAbstractDeviceManager.
#pragma once

#include "Pelgast/DeviceStatus.h"
#include "Pelgast/VideoDeviceNodeParam.h"
#include "TarnelGUIToolkit/CombinationModel.h"

#include <atomic>
#include <map>
#include <memory>
#include <string>

namespace tarnel {
class IAbstractDeviceManager;
}

namespace Pelgast {

enum DeviceModelRole : int
{
    kGuidRole = 706,     // device rows: the device GUID (QString); group rows: none
    kNodeTypeRole = 707, // 0: group row, 1: device row
    kOnlineRole = 708,   // device rows: last known reachability (bool)
    kSiteRole = 709,     // the site text ("" for "All devices")
    kUsableRole = 710,   // device rows: whether the device can be chosen (bool)
    kStateRole = 711,    // device rows: its DeviceState (int)
    kStatusTextRole = 712, // device rows: why it cannot be chosen, in words (QString)
    kFixesRole = 713,      // device rows: the DeviceFix values to offer (QVariantList of int)
};

// Base of the device models: the site/device tree built from the manager's device list.
// Display text: the site (group rows, translated "All devices" for the empty site) or the device
// name; the tool tip of a device row is its base URL. Groups keep the order in which their first
// device appears in the list, devices keep the list order.
class CIDeviceManagerModel : public TarnelGUIToolkit::CCombination_Model
{
    Q_OBJECT
public:
    CIDeviceManagerModel(const VideoDeviceNodeParam& param,
                         std::shared_ptr<tarnel::IAbstractDeviceManager> deviceManager,
                         QObject* parent = nullptr);
    ~CIDeviceManagerModel() override;

    const VideoDeviceNodeParam& param() const { return m_param; }
    std::shared_ptr<tarnel::IAbstractDeviceManager> deviceManager() const { return m_manager; }

    // Re-reads the manager's devices and applies the filters again (a model reset).
    virtual void refresh();
    int deviceCount() const;
    // The index of the device row with this GUID, invalid when it is not listed.
    QModelIndex indexOfGuid(const QString& guid) const;

protected:
    // Whether a device is listed; the base lists every device.
    virtual bool acceptDevice(const std::string& guid) const;

private:
    VideoDeviceNodeParam m_param;
    std::shared_ptr<tarnel::IAbstractDeviceManager> m_manager;
};

// The device model of the analysis modules. Every device is listed; with the online filter and/or
// filterByAbility() a check runs on a worker (a reachability probe, then the capability query of
// the required abilities, every device at once) and the GUI thread never waits for it. Until its
// answer a device shows "checking…"; one that failed stays listed with its reason beside its name
// ("Lobby (unreachable)") and cannot be chosen. devicesChecked() says a check has been applied.
class BAAbilityFilterDeviceManagerModel : public CIDeviceManagerModel
{
    Q_OBJECT
public:
    BAAbilityFilterDeviceManagerModel(const VideoDeviceNodeParam& param,
                                      std::shared_ptr<tarnel::IAbstractDeviceManager> deviceManager,
                                      QObject* parent = nullptr);
    // Returns at once: a running check is told to stop and keeps what it writes.
    ~BAAbilityFilterDeviceManagerModel() override;

    // true: reachability is part of the check (and a check starts).
    void setFilterOnline(bool online);
    bool filterOnline() const { return m_filterOnline; }
    // Asks every device that is reachable whether it has the param's abilities (for 4: the analysis
    // result capability query answers 2xx within the time-out); a check starts. No abilities in
    // the param: every reachable device is usable.
    void filterByAbility();
    bool abilityFiltered() const { return m_abilityFilter; }

    // Lists the devices again at once (the states found so far) and, with a filter on, starts a
    // new check; a check still running is superseded and its answer dropped.
    void refresh() override;
    bool isChecking() const { return m_pendingCheck != 0; }
    DeviceState deviceState(const std::string& guid) const;
    // The whole outcome of the last check of the device (state kDeviceChecking before one).
    DeviceStatus deviceStatus(const std::string& guid) const;
    bool isUsable(const std::string& guid) const { return deviceState(guid) == kDeviceUsable; }
    // The first usable device in list order (invalid when there is none).
    QModelIndex firstUsableIndex() const;

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

signals:
    // A check's answer has been applied (the model was reset).
    void devicesChecked();

private:
    void startCheck();
    void applyCheck(int serial, const std::map<std::string, DeviceStatus>& states);

    bool m_filterOnline = false;
    bool m_abilityFilter = false;
    std::map<std::string, DeviceStatus> m_states;
    int m_checkSerial = 0;
    int m_pendingCheck = 0; // serial of the check whose answer is awaited, 0 when none
    std::shared_ptr<std::atomic<bool>> m_pCancelCheck;
};

} // namespace Pelgast
