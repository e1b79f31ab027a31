// The password questions the device registry asks for a device without a known password.
#include "PasswordPrompt.h"

#include "Drumvel/DeviceRegistry.h"
#include "Pelgast/PasswordDialog.h"
#include "Vorlek/Log.h"

#include <QApplication>
#include <QThread>

#include <termios.h>
#include <unistd.h>

namespace EventDashClient {

namespace {

// Obtains a device's password from the user, through a dialog or on the terminal. The two install
// functions hand the registry the question to ask, and the registry calls it when it needs an
// answer; nullopt means that there is none.
QString tr(const char* text)
{
    return QApplication::translate("EventDashClient", text);
}

std::optional<Drumvel::PasswordAnswer> askOnGuiThread(const Drumvel::PasswordQuestion& question)
{
    return Pelgast::CPasswordDialog::ask(question, QApplication::activeWindow());
}

} // namespace

std::optional<Drumvel::PasswordAnswer> askDevicePassword(const Drumvel::PasswordQuestion& question)
{
    QCoreApplication* app = QCoreApplication::instance();
    // The cast also fails for a null `app` and for a plain QCoreApplication, neither of which can
    // show a dialog.
    if (!qobject_cast<QApplication*>(app)) {
        VLOG_WARN("password of device %s needed, but there is no window to ask in",
                  question.device.guid.c_str());
        return std::nullopt;
    }
    // The registry asks on the GUI thread only: a worker that waited here for a dialog could wait
    // for ever, the GUI thread being the one that waits for the worker.
    VORLEK_CHECK(QThread::currentThread() == app->thread(), return std::nullopt);
    return askOnGuiThread(question);
}

std::optional<std::string> askTerminalPassword(const Drumvel::DeviceEntry& device, int inFd,
                                               std::FILE* prompt)
{
    if (!::isatty(inFd))
        return std::nullopt;
    termios before{};
    if (::tcgetattr(inFd, &before) != 0)
        return std::nullopt;
    // `before` is kept unchanged for restoring the terminal. ICANON is switched on so that the
    // terminal delivers whole lines and handles backspace itself; otherwise the erase character
    // would end up in the password.
    termios quiet = before;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    quiet.c_lflag |= ICANON;
    std::fprintf(prompt, "Password of user \"%s\" on device \"%s\" (%s): ", device.user.c_str(),
                 device.name.c_str(), device.baseUrl.c_str());
    std::fflush(prompt);
    // TCSAFLUSH also discards input typed before the echo went off.
    if (::tcsetattr(inFd, TCSAFLUSH, &quiet) != 0)
        return std::nullopt;
    std::string line;
    bool ended = false;
    for (;;) {
        char c = 0;
        const ssize_t n = ::read(inFd, &c, 1);
        if (n < 0 && errno == EINTR)
            continue;
        // End of input and read errors leave through the same exit as a finished line, so the
        // settings are restored below in each case. Characters read before it are dropped: "abc"
        // without Enter gives nullopt.
        if (n <= 0) {
            ended = true;
            break;
        }
        if (c == '\n' || c == '\r')
            break;
        line.push_back(c);
    }
    ::tcsetattr(inFd, TCSAFLUSH, &before);
    // The user's Enter was not echoed, so the line break is written here.
    std::fputc('\n', prompt);
    std::fflush(prompt);
    if (ended || line.empty())
        return std::nullopt;
    return line;
}

void installPasswordPrompt(Drumvel::CDeviceRegistry& registry)
{
    registry.setPasswordQuestion(&askDevicePassword);
}

void installTerminalPasswordPrompt(Drumvel::CDeviceRegistry& registry)
{
    if (!::isatty(STDIN_FILENO)) {
        // Clears any question set earlier, so nothing tries to prompt without a terminal.
        registry.setPasswordQuestion(nullptr);
        return;
    }
    registry.setPasswordQuestion(
        [](const Drumvel::PasswordQuestion& q) -> std::optional<Drumvel::PasswordAnswer> {
            std::optional<std::string> typed = askTerminalPassword(q.device, STDIN_FILENO, stderr);
            if (!typed)
                return std::nullopt;
            return Drumvel::PasswordAnswer{std::move(*typed), false};
        });
}

} // namespace EventDashClient
