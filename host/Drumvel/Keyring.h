// The desktop's keyring (freedesktop Secret Service, through libsecret) for device passwords
// that the user chose to remember.
#pragma once

#include <optional>
#include <string>

namespace Drumvel::Keyring {

// Whether a Secret Service answers on the session bus (looked up once per run; a keyring that
// appears later is found after a restart).
bool available();
// Stores the password of the device `guid` (label: the device's name and user). false with a
// readable `error` when the keyring refuses or is not there.
bool store(const std::string& guid, const std::string& label, const std::string& password,
           std::string* error = nullptr);
// The stored password; nullopt when there is none or the keyring cannot be asked (`error` says
// which, empty when there simply is none).
std::optional<std::string> lookup(const std::string& guid, std::string* error = nullptr);
// Deletes the item; true also when there was none.
bool clear(const std::string& guid, std::string* error = nullptr);

} // namespace Drumvel::Keyring
