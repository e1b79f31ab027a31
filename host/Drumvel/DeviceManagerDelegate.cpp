// The client's device manager over the registry; probes reachability once in the background when
// created.
#include "Drumvel/DeviceManagerDelegate.h"

namespace Drumvel {

CDeviceManagerDelegate::CDeviceManagerDelegate()
    : CDeviceManagerDelegate(CDeviceRegistry::Instance(), true)
{
}

CDeviceManagerDelegate::CDeviceManagerDelegate(CDeviceRegistry& registry, bool backgroundProbe)
    : m_registry(registry)
{
    if (backgroundProbe) {
        m_probeDone = false;
        m_probeThread = std::thread([this] {
            m_registry.probeAll();
            m_probeDone = true;
        });
    }
}

CDeviceManagerDelegate::~CDeviceManagerDelegate()
{
    if (m_probeThread.joinable())
        m_probeThread.join();
}

std::vector<DeviceEntry> CDeviceManagerDelegate::devices() const
{
    return m_registry.list();
}

bool CDeviceManagerDelegate::isOnline(const std::string& guid) const
{
    return m_registry.isOnline(guid);
}

void CDeviceManagerDelegate::probe()
{
    m_registry.probeAll();
}

} // namespace Drumvel
