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
        // Cleared before the thread exists: done afterwards, it could overwrite the true that a
        // quick probe has already stored, and backgroundProbeDone() would stay false.
        m_probeDone = false;
        m_probeThread = std::thread([this] {
            m_registry.probeAll(1000, &m_cancelProbe);
            m_probeDone = true;
        });
    }
}

CDeviceManagerDelegate::~CDeviceManagerDelegate()
{
    // Set before the join, because probeAll() holds this flag's address and its waits look at it.
    // The join comes before the members go: the thread uses them, and destroying a joinable
    // std::thread ends the program.
    m_cancelProbe = true;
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

void CDeviceManagerDelegate::probe(const std::atomic<bool>* cancel)
{
    m_registry.probeAll(1000, cancel);
}

} // namespace Drumvel
