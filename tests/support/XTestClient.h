// What a test reads from and asks of a real X server and its window manager: the windows of a
// process, their geometry and titles, a close request as the window manager's own, and xdotool.
#pragma once

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QThread>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace testsupport {

// What a test reads from and asks of the X server (and its window manager), on a connection of its
// own.
class XClient
{
public:
    explicit XClient(const QString& display)
        : m_connection(xcb_connect(display.toLocal8Bit().constData(), nullptr))
    {
        if (!xcb_connection_has_error(m_connection))
            m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    }
    ~XClient() { xcb_disconnect(m_connection); }
    XClient(const XClient&) = delete;
    XClient& operator=(const XClient&) = delete;

    bool ok() const { return m_root != 0; }

    // A window's title as the window manager shows it (_NET_WM_NAME, UTF-8).
    QString title(xcb_window_t window)
    {
        std::unique_ptr<xcb_get_property_reply_t, decltype(&free)> reply(
            xcb_get_property_reply(m_connection,
                                   xcb_get_property(m_connection, 0, window, atom("_NET_WM_NAME"),
                                                    atom("UTF8_STRING"), 0, 1024),
                                   nullptr),
            &free);
        if (!reply || reply->format != 8)
            return QString();
        return QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(reply.get())),
                                 xcb_get_property_value_length(reply.get()));
    }

    xcb_atom_t atom(const char* name)
    {
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&free)> reply(
            xcb_intern_atom_reply(
                m_connection,
                xcb_intern_atom(m_connection, 0, static_cast<uint16_t>(strlen(name)), name),
                nullptr),
            &free);
        return reply ? reply->atom : XCB_ATOM_NONE;
    }

    std::vector<uint32_t> cardinals(xcb_window_t window, const char* property, xcb_atom_t type)
    {
        std::unique_ptr<xcb_get_property_reply_t, decltype(&free)> reply(
            xcb_get_property_reply(m_connection,
                                   xcb_get_property(m_connection, 0, window, atom(property), type,
                                                    0, 4096),
                                   nullptr),
            &free);
        std::vector<uint32_t> values;
        if (reply && reply->format == 32) {
            const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
            values.assign(data, data + xcb_get_property_value_length(reply.get()) / 4);
        }
        return values;
    }

    // A window manager has announced itself (EWMH).
    bool windowManagerRunning()
    {
        return !cardinals(m_root, "_NET_SUPPORTING_WM_CHECK", XCB_ATOM_WINDOW).empty();
    }

    // The top-level windows of that process that the window manager manages.
    std::vector<xcb_window_t> windowsOf(qint64 pid)
    {
        std::vector<xcb_window_t> windows;
        for (const uint32_t w : cardinals(m_root, "_NET_CLIENT_LIST", XCB_ATOM_WINDOW)) {
            const std::vector<uint32_t> owner = cardinals(w, "_NET_WM_PID", XCB_ATOM_CARDINAL);
            if (!owner.empty() && owner.front() == pid)
                windows.push_back(w);
        }
        return windows;
    }

    // Waits until the window manager manages at least `count` windows of that process: a
    // client's request can reach the device before its windows are mapped and managed, the more
    // so on a loaded machine. Bounded by 20 s.
    bool waitForWindows(qint64 pid, size_t count)
    {
        QElapsedTimer clock;
        clock.start();
        for (;;) {
            if (windowsOf(pid).size() >= count)
                return true;
            if (clock.elapsed() > 20000)
                return false;
            QThread::msleep(50);
        }
    }

    // The one of them with the largest area, in screen coordinates.
    bool largestWindowOf(qint64 pid, xcb_window_t& window, QRect& geometry)
    {
        int bestArea = 0;
        for (const xcb_window_t w : windowsOf(pid)) {
            std::unique_ptr<xcb_get_geometry_reply_t, decltype(&free)> g(
                xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, w), nullptr),
                &free);
            std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(&free)> at(
                xcb_translate_coordinates_reply(
                    m_connection, xcb_translate_coordinates(m_connection, w, m_root, 0, 0),
                    nullptr),
                &free);
            if (!g || !at || g->width * g->height <= bestArea)
                continue;
            bestArea = g->width * g->height;
            window = w;
            geometry = QRect(at->dst_x, at->dst_y, g->width, g->height);
        }
        return bestArea > 0;
    }

    // Asks the window manager to close the window, as its own close command does; the manager
    // then sends the window WM_DELETE_WINDOW.
    void askWindowManagerToClose(xcb_window_t window)
    {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = atom("_NET_CLOSE_WINDOW");
        event.data.data32[0] = XCB_CURRENT_TIME;
        event.data.data32[1] = 2; // a request from a pager or a tool, as the user's own
        xcb_send_event(m_connection, 0, m_root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&event));
        xcb_flush(m_connection);
    }

private:
    xcb_connection_t* m_connection;
    xcb_window_t m_root = 0;
};

inline bool runXdotool(const QProcessEnvironment& env, const QStringList& args)
{
    QProcess xdotool;
    xdotool.setProcessEnvironment(env);
    xdotool.start(QStringLiteral("xdotool"), args);
    const bool ok = xdotool.waitForFinished(10000) && xdotool.exitStatus() == QProcess::NormalExit &&
                    xdotool.exitCode() == 0;
    if (!ok)
        std::cerr << "xdotool " << args.join(' ').toStdString() << ": "
                  << xdotool.readAllStandardError().toStdString() << std::endl;
    return ok;
}

} // namespace testsupport
