// The client's device commands: --add-device, --list-devices and --remove-device over the device
// registry.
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
// environment variable name, a CA file that holds a certificate. Empty text when fine, else the
// reason.
QString checkNewDevice(const ClientOptions& options);

// Registers the device, prints its GUID on `out`. Returns the process exit code: 2 when another
// device has that name (ignoring case), 1 for any other refusal.
int addDevice(Drumvel::CDeviceRegistry& registry, const ClientOptions& options, QTextStream& out,
              QTextStream& err);

// Prints one tab-separated line per device (NAME, GUID, URL, USER, PASSWORD source) under a
// header line. The password source is "env:VAR", "keyring" or "prompt"; a password is never
// printed. With `check`, every device is asked at once (the capability request) and STATE and
// REASON follow.
int listDevices(Drumvel::CDeviceRegistry& registry, bool check, QTextStream& out,
                QTextStream& err);

// Removes the device named by name (ignoring case) or GUID: first its data in the modules of
// `pluginFolder` (settings row, stored figures), then its entry and keyring item. 2 for an
// unknown or ambiguous name, 1 when something could not be removed (the device then stays).
int removeDevice(Drumvel::CDeviceRegistry& registry, const QString& nameOrGuid,
                 const QString& pluginFolder, QTextStream& out, QTextStream& err);

} // namespace EventDashClient
