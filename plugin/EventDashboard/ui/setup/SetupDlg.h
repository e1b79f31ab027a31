// The setup dialog: device, up to 15 of its event types, the period and the refresh interval.
#pragma once

#include "EventDashboard/logical/SetupParameters.h"

#include <QDialog>
#include <QPoint>
#include <QString>
#include <QTimer>

#include <atomic>
#include <memory>
#include <set>
#include <string>
#include <vector>

class QCheckBox;
class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace Ui {
class SetupDlg;
}
namespace Pelgast {
class BAAbilityFilterDeviceManagerModel;
}

namespace EventDashboard {

class CSetupDlg : public QDialog
{
    Q_OBJECT

public:
    explicit CSetupDlg(QWidget* parent = nullptr);
    // Returns at once: a capability query still running is told to stop.
    ~CSetupDlg() override;

    // The device is being asked for its event types (the event type area says so meanwhile).
    bool isAskingDevice() const { return m_iPendingQuery != 0; }
    // Asking the device, or the device list is being checked.
    bool isBusy() const;
    // Runs while the dialog is shown: each timeout checks again what could not be learnt yet.
    const QTimer& recheckTimer() const { return m_timerRecheck; }
    // The next opening chooses this device (the one the dashboard shows) once its check allows,
    // with its stored settings.
    void openOnDevice(const std::string& strGuid);
    // The devices that failed their check, each with its reason and its fixes, below the rows.
    QWidget* deviceProblems() const { return m_pWidDeviceProblems; }

signals:
    // The record just written, after the dialog hid: the view searches with it.
    void signalSearchParam(SetupParameters struSearchParam);
    // After Save has written (or failed to write) the settings row.
    void signalSettingsStored(bool saved);

protected:
    // Each opening fits the dialog to the screen and lists the devices afresh.
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private slots:
    void onDeviceClicked(int iNum);
    void onBtnChanged();

private:
    void onBtnSave();
    void onBtnCancel();
    void onBtnClose();

    void initDialog();
    void initConnect();
    void loadDeviceConfig();
    // Asks the device for its event types on a worker; a later call or a device change drops the
    // answer of an earlier one.
    void askSupportEvents();
    // `answered` false: the question failed (the types are unknown, not none).
    void onSupportEventsAnswered(int serial, const QString& supportEvents, bool answered);
    void onDevicesChecked();
    // Lists each device that cannot be chosen with why and what to do; asks once per opening for
    // the password of the device about to be chosen when none is known.
    void showDeviceProblems();
    void runDeviceFix(const std::string& strGuid, int iFix);
    void refreshDevices();
    void fillTimeRange();
    void getCheckedEventTypes(QString& eventTypes);
    void setCheckedEventTypes(const QString& eventTypes);
    void showSupportEvents(const QString& supportEvents);
    void setEventAreaHeight(int iHeight);
    // The live "12 of 15 selected" and, at the limit, the unticked boxes disabled.
    void updateSelectionState();
    void showLimitNotice();

    // Escape is Cancel: the stored state comes back.
    void reject() override;
    // At most 90 % of the available screen, centred on it.
    void fitToScreen();

    // The frameless dialog is moved by dragging its title bar.
    bool eventFilter(QObject* watched, QEvent* event) override;

    // The form's widgets keep their object names: they are the style sheet's selectors, and
    // tests reach them with findChild.
    std::unique_ptr<Ui::SetupDlg> ui;
    SetupParameters m_struSetupParam;
    std::string m_strDeviceGUID;
    bool m_bLoadChosen = false; // m_strDeviceGUID was set from outside: load its row once usable
    int m_iCheckedCount = 0;
    std::vector<QCheckBox*> m_vecEventChk;
    QString m_qstrSupportEvents;
    bool m_bSupportEventsFailed = false; // the chosen device did not answer the last question
    QString m_qstrEventTypes;
    Pelgast::BAAbilityFilterDeviceManagerModel* m_pDeviceModel = nullptr;
    QLabel* m_pLabelAsking = nullptr;
    int m_iQuerySerial = 0;
    int m_iPendingQuery = 0; // serial of the query whose answer is awaited, 0 when none
    std::shared_ptr<std::atomic<bool>> m_pCancelQuery;
    // While the dialog is open and a device cannot be chosen, the list is checked again now and
    // then, so that a device that comes back appears; so is the chosen device's question for its
    // event types when it failed.
    QTimer m_timerRecheck;
    QLabel* m_pLabelSelectedCount = nullptr;
    QWidget* m_pWidDeviceProblems = nullptr;
    QVBoxLayout* m_pLayoutDeviceProblems = nullptr;
    std::set<std::string> m_setAskedPassword; // asked during this opening
    QScrollArea* m_pEventScroll = nullptr;
    QPoint m_dragOffset;
    bool m_bDragging = false;
};

} // namespace EventDashboard
