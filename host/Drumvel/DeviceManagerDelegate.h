// The client's device manager over the device registry, with a background reachability probe.
#pragma once

#include "Drumvel/IAbstractDeviceManager.h"

#include <atomic>
#include <thread>

namespace Drumvel {

class CDeviceManagerDelegate : public tarnel::IAbstractDeviceManager
{
public:
    // Over CDeviceRegistry::Instance(); starts one background probe of every device.
    CDeviceManagerDelegate();
    // Over a given registry (tests); `backgroundProbe` false starts nothing.
    explicit CDeviceManagerDelegate(CDeviceRegistry& registry, bool backgroundProbe = true);
    ~CDeviceManagerDelegate() override; // ends the background probe (within about 50 ms)
    CDeviceManagerDelegate(const CDeviceManagerDelegate&) = delete;
    CDeviceManagerDelegate& operator=(const CDeviceManagerDelegate&) = delete;

    std::vector<DeviceEntry> devices() const override;
    bool isOnline(const std::string& guid) const override;
    void probe(const std::atomic<bool>* cancel) override;

    CDeviceRegistry& registry() const { return m_registry; }
    // true once the probe started by the constructor has finished (or none was started).
    bool backgroundProbeDone() const { return m_probeDone.load(); }

private:
    CDeviceRegistry& m_registry;
    std::thread m_probeThread;
    std::atomic<bool> m_probeDone{true};
    std::atomic<bool> m_cancelProbe{false};
};

} // namespace Drumvel
