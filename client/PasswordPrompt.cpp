// The password dialog the device registry asks for a device without a known password.
#include "PasswordPrompt.h"

#include "Drumvel/DeviceRegistry.h"
#include "Vorlek/Log.h"

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QThread>

namespace EventDashClient {

namespace {

std::optional<std::string> askOnGuiThread(const Drumvel::DeviceEntry& device)
{
    QInputDialog dialog(QApplication::activeWindow());
    dialog.setObjectName(QStringLiteral("m_pDlgDevicePassword"));
    dialog.setWindowTitle(
        QApplication::translate("EventDashClient::PasswordPrompt", "Device password"));
    dialog.setLabelText(QApplication::translate("EventDashClient::PasswordPrompt",
                                                "Password of user \"%1\" on device \"%2\" (%3):")
                            .arg(QString::fromStdString(device.user),
                                 QString::fromStdString(device.name),
                                 QString::fromStdString(device.baseUrl)));
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setTextEchoMode(QLineEdit::Password);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue().toStdString();
}

} // namespace

std::optional<std::string> askDevicePassword(const Drumvel::DeviceEntry& device)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!qobject_cast<QApplication*>(app)) {
        VLOG_WARN("password of device %s needed, but there is no window to ask in",
                  device.guid.c_str());
        return std::nullopt;
    }
    // The registry asks on the GUI thread only: a worker that waited here for a dialog could wait
    // for ever, the GUI thread being the one that waits for the worker.
    VORLEK_CHECK(QThread::currentThread() == app->thread(), return std::nullopt);
    return askOnGuiThread(device);
}

void installPasswordPrompt(Drumvel::CDeviceRegistry& registry)
{
    registry.setPasswordPrompt(&askDevicePassword);
}

} // namespace EventDashClient
