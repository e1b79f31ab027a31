// The client's device manager interface: the registered devices and whether each is reachable.
#pragma once

#include "Drumvel/DeviceRegistry.h"

#include <atomic>
#include <string>
#include <vector>

namespace tarnel {

class IAbstractDeviceManager
{
public:
    virtual ~IAbstractDeviceManager() = default;
    virtual std::vector<Drumvel::DeviceEntry> devices() const = 0;
    virtual bool isOnline(const std::string& guid) const = 0;
    // Synchronous reachability probe of every device (any thread); `cancel` (may be null) set from
    // another thread ends it early.
    virtual void probe(const std::atomic<bool>* cancel) = 0;
};

} // namespace tarnel
