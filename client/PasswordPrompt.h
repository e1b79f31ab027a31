// The password question for devices whose password is not in the environment: a dialog on the GUI
// thread.
#pragma once

#include <optional>
#include <string>

namespace Drumvel {
struct DeviceEntry;
class CDeviceRegistry;
} // namespace Drumvel

namespace EventDashClient {

// Asks the user for the device's password in a modal dialog with hidden input, on the GUI thread
// only (from another thread it logs and refuses). nullopt when cancelled, refused or when there is
// no GUI.
std::optional<std::string> askDevicePassword(const Drumvel::DeviceEntry& device);

void installPasswordPrompt(Drumvel::CDeviceRegistry& registry);

} // namespace EventDashClient
