// The client's device manager interface: the registered devices and whether each is reachable.
#pragma once

#include "Drumvel/DeviceRegistry.h"

#include <string>
#include <vector>

namespace tarnel {

class IAbstractDeviceManager
{
public:
    virtual ~IAbstractDeviceManager() = default;
    virtual std::vector<Drumvel::DeviceEntry> devices() const = 0;
    virtual bool isOnline(const std::string& guid) const = 0;
    virtual void probe() = 0; // synchronous reachability probe of every device
};

} // namespace tarnel
