// The password question for devices whose password is not known: a dialog on the GUI thread, or
// the terminal for --report.
#pragma once

#include <cstdio>
#include <optional>
#include <string>

namespace Drumvel {
struct DeviceEntry;
struct PasswordAnswer;
struct PasswordQuestion;
class CDeviceRegistry;
} // namespace Drumvel

namespace EventDashClient {

// Asks the user for the device's password in a modal dialog with hidden input, on the GUI thread
// only (from another thread it logs and refuses). Its title holds "Password" and the device's
// name; OK is offered only with a password typed; "Remember in the keyring" is offered when a
// keyring is available (off unless the device already keeps its password there). nullopt when
// cancelled, refused or when there is no GUI.
std::optional<Drumvel::PasswordAnswer> askDevicePassword(const Drumvel::PasswordQuestion& question);

// Reads the device's password from the terminal `in` (a TTY) without echo, after a prompt on
// `prompt`; the echo is restored afterwards, also on end of input. nullopt when `in` is not a
// terminal, on end of input or an empty line.
std::optional<std::string> askTerminalPassword(const Drumvel::DeviceEntry& device, int inFd,
                                               std::FILE* prompt);

// The window's question.
void installPasswordPrompt(Drumvel::CDeviceRegistry& registry);
// --report's: the terminal when standard input is one, else none (the report then fails with exit
// status 4 and says that no password is known).
void installTerminalPasswordPrompt(Drumvel::CDeviceRegistry& registry);

} // namespace EventDashClient
