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

// Asks the user for the device's password in a modal dialog with hidden input. Callable from any
// thread: from a worker it blocks until the GUI thread has the answer. nullopt when cancelled or
// when there is no GUI.
std::optional<std::string> askDevicePassword(const Drumvel::DeviceEntry& device);

void installPasswordPrompt(Drumvel::CDeviceRegistry& registry);

} // namespace EventDashClient
