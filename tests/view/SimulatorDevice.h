// Registers a running simulator as a device of the process-wide registry, for the view's tests
// that search a real device.
#pragma once

#include "SimulatorProcess.h"

#include "Drumvel/DeviceRegistry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace viewtest {

// The GUID of the new device, its password handed over in the variable `passwordEnv`; "" when the
// registry refused it (reported).
inline std::string registerSimulator(const SimulatorProcess& sim, const char* name,
                                     const char* passwordEnv)
{
    setenv(passwordEnv, sim.password().c_str(), 1);
    Drumvel::DeviceEntry entry;
    entry.name = name;
    entry.baseUrl = sim.baseUrl();
    entry.user = sim.user();
    entry.passwordEnv = passwordEnv;
    std::string error;
    const std::string guid = Drumvel::CDeviceRegistry::Instance().add(entry, &error);
    EXPECT_FALSE(guid.empty()) << error;
    return guid;
}

} // namespace viewtest
