// Device passwords in the Secret Service: one item per device GUID, in the default collection.
#include "Drumvel/Keyring.h"

#include "Vorlek/Log.h"

#include <libsecret/secret.h>

#include <cstdlib>
#include <mutex>
#include <sys/stat.h>

namespace Drumvel::Keyring {

namespace {

// Keeps device passwords through libsecret's blocking calls. store, lookup and clear each ask
// available() first, which settles once per process whether a Secret Service can be reached over
// the session bus. They then address the item by the same schema and "device" attribute, so what
// one writes the others find. A GError from libsecret ends in takeError, which turns it into text
// for the caller.
const SecretSchema* schema()
{
    // Static because callers get a bare pointer to it. libsecret matches the schema name as well
    // as the attribute, so passwords stored under one name are not found under another. The
    // nullptr entry ends the attribute list.
    static const SecretSchema kSchema = {
        "org.eventdash.DevicePassword",
        SECRET_SCHEMA_NONE,
        {{"device", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    return &kSchema;
}

// Applies to each bus call: the two questions in available() can together hold its first caller
// for about 6 seconds.
constexpr int kBusTimeoutMs = 3000;

// Takes over `gerror` and frees it, so the message is copied first. Both pointers may be null.
void takeError(GError* gerror, std::string* error)
{
    if (error)
        *error = gerror && gerror->message ? gerror->message : "the keyring did not answer";
    if (gerror)
        g_error_free(gerror);
}

// GLib would start a bus of its own (dbus-launch) when the session has none: a client without a
// session bus simply has no keyring.
bool sessionBusExists()
{
    if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address)
        return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    struct stat st
    {
    };
    // Covers a session whose bus listens at the usual place without the variable being set:
    // /run/user/1000 gives /run/user/1000/bus, which must be a socket.
    return runtime && *runtime && ::stat((std::string(runtime) + "/bus").c_str(), &st) == 0 &&
           S_ISSOCK(st.st_mode);
}

// With a `name` the reply is one boolean; without, it is a list of names searched for the Secret
// Service. A failed call counts as "no".
bool askBusFor(GDBusConnection* bus, const char* method, const char* name)
{
    GError* gerror = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", method,
        name ? g_variant_new("(s)", name) : nullptr, nullptr, G_DBUS_CALL_FLAGS_NONE,
        kBusTimeoutMs, nullptr, &gerror);
    if (!reply) {
        if (gerror)
            g_error_free(gerror);
        return false;
    }
    bool found = false;
    if (name) {
        gboolean owned = FALSE;
        g_variant_get(reply, "(b)", &owned);
        found = owned;
    } else {
        GVariantIter* names = nullptr;
        g_variant_get(reply, "(as)", &names);
        const gchar* each = nullptr;
        // "&s" borrows each string from `reply`, so `reply` is released only after the loop.
        while (g_variant_iter_loop(names, "&s", &each))
            found = found || g_strcmp0(each, "org.freedesktop.secrets") == 0;
        g_variant_iter_free(names);
    }
    g_variant_unref(reply);
    return found;
}

} // namespace

bool available()
{
    static std::once_flag once;
    static bool found = false;
    // Threads that arrive during the first check wait for it, and `found` is not written again
    // afterwards.
    std::call_once(once, [] {
        if (!sessionBusExists())
            return;
        GError* gerror = nullptr;
        GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &gerror);
        if (!bus) {
            std::string why;
            takeError(gerror, &why);
            VLOG_INFO("no keyring: the session bus cannot be reached (%s)", why.c_str());
            return;
        }
        // A service that is not running yet still counts when the bus can start it on demand.
        found = askBusFor(bus, "NameHasOwner", "org.freedesktop.secrets") ||
                askBusFor(bus, "ListActivatableNames", nullptr);
        g_object_unref(bus);
        VLOG_INFO("keyring (Secret Service) %s", found ? "available" : "not available");
    });
    return found;
}

bool store(const std::string& guid, const std::string& label, const std::string& password,
           std::string* error)
{
    if (!available()) {
        if (error)
            *error = "no keyring (Secret Service) is running";
        return false;
    }
    GError* gerror = nullptr;
    // The attributes are name and value pairs ended by nullptr. An item with the same GUID is
    // replaced, not doubled.
    const gboolean ok =
        secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, label.c_str(),
                                   password.c_str(), nullptr, &gerror, "device", guid.c_str(),
                                   nullptr);
    if (!ok) {
        takeError(gerror, error);
        return false;
    }
    return true;
}

std::optional<std::string> lookup(const std::string& guid, std::string* error)
{
    // An old text left in the caller's string would read as a failure when there is simply no
    // item.
    if (error)
        error->clear();
    if (!available())
        return std::nullopt;
    GError* gerror = nullptr;
    gchar* found =
        secret_password_lookup_sync(schema(), nullptr, &gerror, "device", guid.c_str(), nullptr);
    // A null result can mean "no item" or "failed"; only `gerror` tells them apart, so it is
    // looked at first.
    if (gerror) {
        takeError(gerror, error);
        return std::nullopt;
    }
    if (!found)
        return std::nullopt;
    std::string password(found);
    secret_password_free(found); // wipes the memory
    return password;
}

bool clear(const std::string& guid, std::string* error)
{
    if (!available())
        return true;
    GError* gerror = nullptr;
    secret_password_clear_sync(schema(), nullptr, &gerror, "device", guid.c_str(), nullptr);
    // The call's own result is also FALSE when nothing matched, so `gerror` alone decides about
    // failure.
    if (gerror) {
        takeError(gerror, error);
        return false;
    }
    return true;
}

} // namespace Drumvel::Keyring
