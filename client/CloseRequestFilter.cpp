// Close requests that reach the client's window while a modal dialog blocks it.
#include "CloseRequestFilter.h"

#include "Vorlek/Log.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace EventDashClient {

namespace {

// XInput 2 event types of a generic event (the X Input Extension protocol, version 2).
constexpr uint16_t kXIButtonPress = 4;
constexpr uint16_t kXIButtonRelease = 5;

uint32_t atom(xcb_connection_t* connection, const char* name)
{
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection,
        xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const uint32_t value = reply ? reply->atom : 0;
    std::free(reply);
    return value;
}

// The fields of an XInput 2 device event, at their places in the protocol's wire layout.
struct DeviceEvent
{
    uint16_t type = 0;
    uint32_t detail = 0; // the button
    uint32_t window = 0;
};

DeviceEvent deviceEvent(const xcb_generic_event_t* event)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(event);
    DeviceEvent e;
    std::memcpy(&e.type, bytes + 8, sizeof e.type);
    std::memcpy(&e.detail, bytes + 16, sizeof e.detail);
    std::memcpy(&e.window, bytes + 24, sizeof e.window);
    return e;
}

} // namespace

CloseRequestFilter::CloseRequestFilter(QWidget* window, QWidget* closeButton)
    : m_window(window), m_closeButton(closeButton)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    // Atoms and extension numbers belong to the server, so a short connection of our own learns
    // the same values as Qt's connection uses.
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        VLOG_WARN("no X connection to learn the close request's atoms");
        return;
    }
    m_wmProtocols = atom(connection, "WM_PROTOCOLS");
    m_wmDeleteWindow = atom(connection, "WM_DELETE_WINDOW");
    const char xinput[] = "XInputExtension";
    xcb_query_extension_reply_t* extension = xcb_query_extension_reply(
        connection, xcb_query_extension(connection, sizeof xinput - 1, xinput), nullptr);
    if (extension && extension->present)
        m_xinputOpcode = extension->major_opcode;
    std::free(extension);
    xcb_disconnect(connection);
    m_active = m_wmProtocols != 0 && m_wmDeleteWindow != 0;
}

void CloseRequestFilter::closeWindow()
{
    // From the event loop (the modal dialog's), not from inside Qt's reading of X events.
    QMetaObject::invokeMethod(m_window.data(), "close", Qt::QueuedConnection);
}

bool CloseRequestFilter::blocked() const
{
    const QWidget* modal = QApplication::activeModalWidget();
    return m_window && modal && modal != m_window;
}

bool CloseRequestFilter::overCloseButton() const
{
    if (!m_closeButton || !m_closeButton->isVisible() || !m_closeButton->isEnabled())
        return false;
    const QRect area(m_closeButton->mapToGlobal(QPoint(0, 0)), m_closeButton->size());
    return area.contains(QCursor::pos());
}

bool CloseRequestFilter::nativeEventFilter(const QByteArray& eventType, void* message, long*)
{
    if (!m_active || eventType != "xcb_generic_event_t" || !blocked())
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    const uint32_t window = static_cast<uint32_t>(m_window->winId());
    bool press = false;
    bool release = false;
    switch (event->response_type & 0x7f) {
    case XCB_CLIENT_MESSAGE: {
        const auto* client = reinterpret_cast<const xcb_client_message_event_t*>(event);
        if (client->window == window && client->type == m_wmProtocols && client->format == 32 &&
            client->data.data32[0] == m_wmDeleteWindow) {
            VLOG_INFO("the window manager closes the window during a wait");
            closeWindow();
            return true;
        }
        return false;
    }
    case XCB_BUTTON_PRESS:
    case XCB_BUTTON_RELEASE: {
        const auto* button = reinterpret_cast<const xcb_button_press_event_t*>(event);
        if (button->event != window || button->detail != XCB_BUTTON_INDEX_1)
            return false;
        press = (event->response_type & 0x7f) == XCB_BUTTON_PRESS;
        release = !press;
        break;
    }
    case XCB_GE_GENERIC: {
        const auto* generic = reinterpret_cast<const xcb_ge_generic_event_t*>(event);
        if (m_xinputOpcode == 0 || generic->extension != m_xinputOpcode)
            return false;
        const DeviceEvent e = deviceEvent(event);
        if ((e.type != kXIButtonPress && e.type != kXIButtonRelease) || e.window != window ||
            e.detail != 1)
            return false;
        press = e.type == kXIButtonPress;
        release = !press;
        break;
    }
    default:
        return false;
    }
    // A click: pressed and released on the button, as a button takes it.
    if (press) {
        m_pressedOnClose = overCloseButton();
    } else if (release && m_pressedOnClose) {
        m_pressedOnClose = false;
        if (overCloseButton()) {
            VLOG_INFO("the close button closes the window during a wait");
            closeWindow();
        }
    }
    return false;
}

} // namespace EventDashClient
