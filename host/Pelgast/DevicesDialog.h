// The devices of the client in a window: every registered device with its state in words, and
// Add, Edit, Remove and the fixes of a device that cannot be used (password, certificate, address).
#pragma once

#include "Drumvel/DeviceRegistry.h"
#include "Pelgast/DeviceStatus.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <string>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace Pelgast {

class CDeviceTester;

// The fix of a device state that needs the user, shared by the devices dialog and the modules'
// settings dialogs. Each returns true when something changed (a check is worth repeating).
namespace DeviceFixes {
// Asks for the password (GUI thread) and keeps it.
bool enterPassword(const std::string& guid, QWidget* parent);
// Shows the certificate of `status` and pins it or takes a CA file for the device.
bool trustCertificate(const std::string& guid, const DeviceStatus& status, QWidget* parent);
// Opens the device's fields.
bool editDevice(const std::string& guid, QWidget* parent);
// The button text of a fix ("Enter password…").
QString buttonText(DeviceFix fix);
} // namespace DeviceFixes

// The fields of one device, new or registered. Save checks them (the reasons are shown at the
// fields) and writes the registry; Test connection asks the device with the fields as typed, on a
// worker, and says the outcome and what to do.
class CDeviceEditDialog : public QDialog
{
    Q_OBJECT

public:
    // `existing`: the device to edit; nullopt: a new device.
    explicit CDeviceEditDialog(std::optional<Drumvel::DeviceEntry> existing,
                               QWidget* parent = nullptr);
    ~CDeviceEditDialog() override;

    // The GUID written by Save (the new device's, or the edited one's).
    const std::string& guid() const { return m_entry.guid; }
    const Drumvel::DeviceEntry& entry() const { return m_entry; }

    // Checks every field; false with the reasons shown at the fields.
    bool checkFields();
    // Save: checks, writes the registry, keeps the password; accepts when it could.
    bool save();
    void testConnection();
    bool isTesting() const;

    QLineEdit* nameEdit() const { return m_pEditName; }
    QLineEdit* urlEdit() const { return m_pEditUrl; }
    QLineEdit* userEdit() const { return m_pEditUser; }
    QLineEdit* passwordEdit() const { return m_pEditPassword; }
    QCheckBox* rememberBox() const { return m_pChkRemember; }
    QLabel* nameProblemLabel() const { return m_pLabelNameProblem; }
    QLabel* urlProblemLabel() const { return m_pLabelUrlProblem; }
    QLabel* userProblemLabel() const { return m_pLabelUserProblem; }
    QLabel* testResultLabel() const { return m_pLabelTestResult; }
    QPushButton* testButton() const { return m_pBtnTest; }
    QPushButton* trustButton() const { return m_pBtnTrust; }
    QPushButton* saveButton() const { return m_pBtnSave; }
    // The outcome of the last test (state kDeviceChecking before the first).
    const DeviceStatus& lastTest() const { return m_lastTest; }

signals:
    void testFinished(const Pelgast::DeviceStatus& status);

private:
    Drumvel::DeviceEntry fieldsEntry() const;
    void showTest(const DeviceStatus& status);
    void updateTestButton();
    void showProblem(QLabel* label, const QString& problem);

    Drumvel::DeviceEntry m_entry;
    bool m_bNew = true;
    CDeviceTester* m_pTester = nullptr;
    DeviceStatus m_lastTest;
    QString m_qstrRefusedPassword; // not tested again until the field changes
    bool m_bRefused = false;
    QLineEdit* m_pEditName = nullptr;
    QLineEdit* m_pEditUrl = nullptr;
    QLineEdit* m_pEditUser = nullptr;
    QLineEdit* m_pEditPassword = nullptr;
    QCheckBox* m_pChkRemember = nullptr;
    QLabel* m_pLabelNameProblem = nullptr;
    QLabel* m_pLabelUrlProblem = nullptr;
    QLabel* m_pLabelUserProblem = nullptr;
    QLabel* m_pLabelTestResult = nullptr;
    QLabel* m_pLabelSaveProblem = nullptr;
    QPushButton* m_pBtnTest = nullptr;
    QPushButton* m_pBtnTrust = nullptr;
    QPushButton* m_pBtnSave = nullptr;
};

class CDevicesDialog : public QDialog
{
    Q_OBJECT

public:
    // Deletes what the modules keep for a device (its settings, stored figures) before the device
    // is removed; false with the reason when it could not, and the device then stays.
    using ForgetDeviceData = std::function<bool(const std::string& guid, QString* error)>;

    explicit CDevicesDialog(ForgetDeviceData forget, QWidget* parent = nullptr);
    ~CDevicesDialog() override;

    // Opens the dialog modally over `parent`; with no device registered the Add form opens at
    // once.
    static void open(ForgetDeviceData forget, QWidget* parent);

    // Lists the devices again and checks each one on a worker.
    void reload();
    // The device in the list, selected.
    void select(const std::string& guid);
    std::string selectedDevice() const;
    // The last check's state of a device (kDeviceChecking while it runs or before).
    DeviceStatus status(const std::string& guid) const;
    bool isChecking() const;
    // The words in the list's state column.
    QString stateText(const std::string& guid) const;

    // The buttons' actions, for the buttons and for tests.
    void addDevice();
    void editSelected();
    // Asks first (`confirm` false: tests that have already said yes).
    bool removeSelected(bool confirm = true);

    QTreeWidget* list() const { return m_pList; }
    QLabel* detailLabel() const { return m_pLabelDetail; }
    QPushButton* fixButton(DeviceFix fix) const;
    QPushButton* addButton() const { return m_pBtnAdd; }
    QPushButton* editButton() const { return m_pBtnEdit; }
    QPushButton* removeButton() const { return m_pBtnRemove; }

signals:
    void checked(const QString& guid);

private:
    void check(const std::string& guid);
    void onChecked(const std::string& guid, const DeviceStatus& status);
    void updateRow(const std::string& guid);
    void updateDetail();
    void runFix(DeviceFix fix);
    QTreeWidgetItem* itemOf(const std::string& guid) const;

    ForgetDeviceData m_forget;
    std::map<std::string, DeviceStatus> m_status;
    std::map<std::string, CDeviceTester*> m_testers;
    QTreeWidget* m_pList = nullptr;
    QLabel* m_pLabelDetail = nullptr;
    std::map<DeviceFix, QPushButton*> m_fixButtons;
    QPushButton* m_pBtnAdd = nullptr;
    QPushButton* m_pBtnEdit = nullptr;
    QPushButton* m_pBtnRemove = nullptr;
};

} // namespace Pelgast
