// The client's device commands: --add-device and --list-devices over the device registry.
#pragma once

#include <QString>

class QTextStream;

namespace Drumvel {
class CDeviceRegistry;
}

namespace EventDashClient {

struct ClientOptions;

// Checks what --add-device was given before it reaches the registry: an http(s) URL with a host
// and no user name or password in it, a name and user without control characters, a valid
// environment variable name. Empty text when fine, else the reason.
QString checkNewDevice(const ClientOptions& options);

// Registers the device, prints its GUID on `out`. Returns the process exit code.
int addDevice(Drumvel::CDeviceRegistry& registry, const ClientOptions& options, QTextStream& out,
              QTextStream& err);

// Prints one tab-separated line per device (GUID, name, URL, user, password source) under a
// header line. The password source is "env:VAR" or "prompt"; a password is never printed.
int listDevices(Drumvel::CDeviceRegistry& registry, QTextStream& out, QTextStream& err);

} // namespace EventDashClient
