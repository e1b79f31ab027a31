// The dashboard header's device part: the name of the device shown and a switcher to another
// registered device.
#pragma once

#include <QString>
#include <QWidget>

#include <string>

class QLabel;
class QMenu;
class QToolButton;

namespace EventDashboard {

class CDeviceHeader : public QWidget
{
    Q_OBJECT

public:
    explicit CDeviceHeader(QWidget* parent = nullptr);

    // The device shown (empty: none); its name is read from the registry.
    void setDevice(const std::string& strGuid);
    const std::string& device() const { return m_strGuid; }
    // The registered name of the device shown, or its GUID when it is no longer registered;
    // empty when none is shown.
    QString deviceName() const { return m_qstrName; }
    // Reads the registry again: the name may have been edited, devices added or removed. The
    // switcher is offered only while there is another device to switch to.
    void updateDevices();

    QToolButton* switcher() const { return m_pBtnSwitch; }
    QLabel* nameLabel() const { return m_pLabelName; }

signals:
    // The user picked another device in the switcher.
    void deviceChosen(const QString& guid);
    // The name shown changed (another device, or the same one renamed).
    void deviceNameChanged(const QString& name);

private:
    void fillMenu();

    std::string m_strGuid;
    QString m_qstrName;
    QLabel* m_pLabelName = nullptr;
    QToolButton* m_pBtnSwitch = nullptr;
    QMenu* m_pMenu = nullptr;
};

// A file name part made of the device name: letters, digits, '-' and '_' only, so that no name can
// reach another folder or a character the file system refuses; "" when nothing is left.
QString fileNamePart(const QString& name);

} // namespace EventDashboard
