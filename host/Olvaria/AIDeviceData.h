// A module's data about one device (its settings, its cached results): the client resolves the
// exported function "forgetAIDevice" of each module when a device is removed.
#pragma once

class QString;

namespace Olvaria {

// Deletes everything the module keeps for the device `guid` (UTF-8). true when nothing of it is
// left; false with `error` in words otherwise.
using ForgetAIDeviceFn = bool (*)(const char* guid, QString* error);

} // namespace Olvaria
