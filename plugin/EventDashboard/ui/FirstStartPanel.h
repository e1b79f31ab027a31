// What an empty dashboard says instead of "Total: 0": add a device or try the demo device when there
// is none, choose what to show when a device has no settings yet.
#pragma once

#include <QFrame>

class QLabel;
class QPushButton;

namespace EventDashboard {

class CFirstStartPanel : public QFrame
{
    Q_OBJECT

public:
    enum class Mode
    {
        NoDevice,  // nothing registered: "Add a device", "Try a demo device"
        NoSettings // a device without settings: "Choose what to show"
    };

    explicit CFirstStartPanel(QWidget* parent = nullptr);

    // `demoAvailable`: the device simulator is installed beside the client.
    void showMode(Mode mode, bool demoAvailable);
    Mode mode() const { return m_eMode; }
    // While the demo device starts: the button waits and says so; `error` (when not empty) says why
    // it did not start.
    void setDemoStarting(bool starting, const QString& error = QString());

    QPushButton* addDeviceButton() const { return m_pBtnAdd; }
    QPushButton* demoButton() const { return m_pBtnDemo; }
    QPushButton* chooseSettingsButton() const { return m_pBtnChoose; }
    QLabel* textLabel() const { return m_pLabelText; }

signals:
    void addDeviceRequested();
    void demoRequested();
    void chooseSettingsRequested();

private:
    Mode m_eMode = Mode::NoDevice;
    bool m_bDemoAvailable = false;
    QLabel* m_pLabelTitle = nullptr;
    QLabel* m_pLabelText = nullptr;
    QLabel* m_pLabelDemoStatus = nullptr;
    QPushButton* m_pBtnAdd = nullptr;
    QPushButton* m_pBtnDemo = nullptr;
    QPushButton* m_pBtnChoose = nullptr;
};

} // namespace EventDashboard
