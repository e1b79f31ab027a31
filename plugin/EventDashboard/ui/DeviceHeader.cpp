// The device name and switcher of the dashboard header.
#include "EventDashboard/ui/DeviceHeader.h"

#include "Drumvel/DeviceRegistry.h"

#include <QActionGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolButton>

namespace EventDashboard {

namespace {

// Upper limit, in QChar units, for the device's share of a file name.
constexpr int kMaxFileNamePart = 60;

} // namespace

CDeviceHeader::CDeviceHeader(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("m_pWidDeviceHeader"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    m_pLabelName = new QLabel(this);
    m_pLabelName->setObjectName(QStringLiteral("m_pLabelDeviceName"));
    // A device name is the user's text: shown as it is, never as markup.
    m_pLabelName->setTextFormat(Qt::PlainText);
    m_pBtnSwitch = new QToolButton(this);
    m_pBtnSwitch->setObjectName(QStringLiteral("m_pBtnSwitchDevice"));
    m_pBtnSwitch->setText(tr("Switch device"));
    m_pBtnSwitch->setToolTip(tr("Shows the dashboard of another registered device."));
    m_pBtnSwitch->setAccessibleName(tr("Switch device"));
    m_pBtnSwitch->setPopupMode(QToolButton::InstantPopup);
    m_pMenu = new QMenu(m_pBtnSwitch);
    m_pMenu->setObjectName(QStringLiteral("m_pMenuDevices"));
    m_pBtnSwitch->setMenu(m_pMenu);
    // The menu is refilled each time it opens, so it lists the devices registered at that moment
    // without anyone updating it.
    connect(m_pMenu, &QMenu::aboutToShow, this, &CDeviceHeader::fillMenu);
    layout->addWidget(m_pLabelName);
    layout->addWidget(m_pBtnSwitch);
    updateDevices();
}

void CDeviceHeader::setDevice(const std::string& strGuid)
{
    m_strGuid = strGuid;
    updateDevices();
}

// Works out the name and the switcher's visibility from one reading of the registry. The name
// starts as the GUID and is replaced when an entry matches, so a device that was removed still
// shows something.
void CDeviceHeader::updateDevices()
{
    const std::vector<Drumvel::DeviceEntry> devices = Drumvel::CDeviceRegistry::Instance().list();
    QString name;
    if (!m_strGuid.empty()) {
        name = QString::fromStdString(m_strGuid);
        for (const Drumvel::DeviceEntry& device : devices)
            if (device.guid == m_strGuid)
                name = QString::fromStdString(device.name);
    }
    m_pLabelName->setText(name);
    m_pLabelName->setToolTip(name.isEmpty() ? QString() : tr("Device shown: %1").arg(name));
    m_pLabelName->setVisible(!name.isEmpty());
    bool other = false;
    // With no device shown, a single registered one already counts as another; when the only
    // registered device is the one shown, the button hides.
    for (const Drumvel::DeviceEntry& device : devices)
        other = other || device.guid != m_strGuid;
    m_pBtnSwitch->setVisible(other);
    // The name is stored before the signal goes out, so a slot that calls deviceName() gets the
    // new one. An unchanged name sends nothing, even if the GUID changed.
    if (name != m_qstrName) {
        m_qstrName = name;
        emit deviceNameChanged(name);
    }
}

void CDeviceHeader::fillMenu()
{
    m_pMenu->clear();
    auto* group = new QActionGroup(m_pMenu);
    group->setExclusive(true);
    for (const Drumvel::DeviceEntry& device : Drumvel::CDeviceRegistry::Instance().list()) {
        QAction* action = m_pMenu->addAction(QString::fromStdString(device.name));
        action->setCheckable(true);
        action->setChecked(device.guid == m_strGuid);
        action->setActionGroup(group);
        const QString guid = QString::fromStdString(device.guid);
        // The GUID is captured by value because the loop's list is gone when the action fires.
        // Picking the current device does nothing; for another, the header only reports the choice
        // and keeps its own device until setDevice is called.
        connect(action, &QAction::triggered, this, [this, guid] {
            if (guid.toStdString() != m_strGuid)
                emit deviceChosen(guid);
        });
    }
}

// Each run of refused characters becomes one '-', written only when a kept character follows, so
// none is added at either end: "Front gate (2)" gives "Front-gate-2". Letters of any script are
// kept, not just ASCII.
QString fileNamePart(const QString& name)
{
    QString part;
    bool gap = false;
    for (const QChar c : name) {
        if (c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('-')) {
            if (gap && !part.isEmpty())
                part += QLatin1Char('-');
            part += c;
            gap = false;
        } else {
            gap = true;
        }
    }
    return part.left(kMaxFileNamePart);
}

} // namespace EventDashboard
