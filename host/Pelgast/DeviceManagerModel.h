// Item models of the client's devices: a tree of sites and devices over
// tarnel::IAbstractDeviceManager.
#pragma once

#include "Pelgast/VideoDeviceNodeParam.h"
#include "TarnelGUIToolkit/CombinationModel.h"

#include <memory>
#include <set>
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

// The device model of the analysis modules: optionally only online devices, and after
// filterByAbility() only devices that answer the capability query of the required abilities.
class BAAbilityFilterDeviceManagerModel : public CIDeviceManagerModel
{
    Q_OBJECT
public:
    BAAbilityFilterDeviceManagerModel(const VideoDeviceNodeParam& param,
                                      std::shared_ptr<tarnel::IAbstractDeviceManager> deviceManager,
                                      QObject* parent = nullptr);

    // true: probes every device now (synchronously, through the manager) and lists only those
    // online.
    void setFilterOnline(bool online);
    bool filterOnline() const { return m_filterOnline; }
    // Asks every listed device, on the calling thread, whether it has the param's abilities (for 4:
    // the analysis result capability query answers 2xx within the time-out) and keeps only those.
    // Also applied by later refresh() calls. No abilities in the param: keeps all.
    void filterByAbility();
    bool abilityFiltered() const { return m_abilityFilter; }

    void refresh() override;

protected:
    bool acceptDevice(const std::string& guid) const override;

private:
    bool hasAbilities(const std::string& guid) const;

    bool m_filterOnline = false;
    bool m_abilityFilter = false;
    std::set<std::string> m_ableDevices;
};

} // namespace Pelgast
