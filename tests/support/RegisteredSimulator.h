// The simulator as the plug-in finds a device: an entry of the registry with its password given.
#pragma once

#include "Drumvel/DeviceRegistry.h"
#include "SimulatorProcess.h"

#include <string>

inline std::string registerSimulator(Drumvel::CDeviceRegistry& registry, const SimulatorProcess& sim,
                                     const std::string& name = "Simulator")
{
    Drumvel::DeviceEntry entry;
    entry.name = name;
    entry.baseUrl = sim.baseUrl();
    entry.user = sim.user();
    const std::string guid = registry.add(entry);
    registry.setPassword(guid, sim.password());
    return guid;
}
