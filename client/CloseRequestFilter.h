// The window's close button and a window manager's close request, also while a module's modal
// waiting dialog blocks the window.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QPointer>

#include <cstdint>

class QWidget;

namespace EventDashClient {

// Qt drops every mouse event and every close request of a window that a modal dialog blocks, so
// during a module's wait for a hung device neither the ✕ of the client's own title bar nor the
// window manager's close (WM_DELETE_WINDOW) would reach the window. This filter sees the X events
// before Qt does: while a modal dialog is open, a click on `closeButton` and a WM_DELETE_WINDOW for
// `window` close it (QWidget::close, the path Ctrl+Q takes). Without a modal dialog it lets every event
// pass. It does nothing on platforms other than xcb.
class CloseRequestFilter : public QAbstractNativeEventFilter
{
public:
    CloseRequestFilter(QWidget* window, QWidget* closeButton);

    bool nativeEventFilter(const QByteArray& eventType, void* message, long* result) override;

private:
    void closeWindow();
    bool blocked() const;
    bool overCloseButton() const;

    QPointer<QWidget> m_window;
    QPointer<QWidget> m_closeButton;
    bool m_active = false;
    uint32_t m_wmProtocols = 0;
    uint32_t m_wmDeleteWindow = 0;
    uint8_t m_xinputOpcode = 0; // 0: the server has no XInput extension
    bool m_pressedOnClose = false;
};

} // namespace EventDashClient
