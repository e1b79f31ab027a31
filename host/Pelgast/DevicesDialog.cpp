// The devices dialog, the device fields dialog and the fixes of a device state.
#include "Pelgast/DevicesDialog.h"

#include "Pelgast/CertificateDialog.h"
#include "Pelgast/DeviceStatus.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace Pelgast {

namespace {

Drumvel::CDeviceRegistry& registry()
{
    return Drumvel::CDeviceRegistry::Instance();
}

QString fromStd(const std::string& text)
{
    return QString::fromStdString(text);
}

QString trimmed(const QLineEdit* edit)
{
    return edit->text().trimmed();
}

// Starts hidden and is shown by showProblem() when there is something to say. Plain text keeps
// characters such as "<" in a message from being read as markup.
QLabel* problemLabel(QWidget* parent, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: #e5534b;"));
    label->hide();
    return label;
}

// A field with its problem right under it.
QWidget* fieldWithProblem(QWidget* parent, QWidget* field, QLabel* problem)
{
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(field);
    layout->addWidget(problem);
    return box;
}

// The two states in which the certificate itself is the matter; the dialogs use this to decide on
// the trust button and on the extra words in the list.
bool certificateState(DeviceState state)
{
    return state == kDeviceCertificateUntrusted || state == kDeviceCertificateChanged;
}

} // namespace

// ---- Fixes ---------------------------------------------------------------------------------------

namespace DeviceFixes {

// The registry does the asking, so the parent is not needed. True means that a password came back;
// an empty result counts as nothing changed.
bool enterPassword(const std::string& guid, QWidget* parent)
{
    Q_UNUSED(parent);
    return registry().askPassword(guid).has_value();
}

// Returns true only when the registry has taken the pin or the CA file. The certificate shown to
// the user and the fingerprint pinned come from the same status, so what was confirmed is what is
// stored, even if a newer check has ended meanwhile.
bool trustCertificate(const std::string& guid, const DeviceStatus& status, QWidget* parent)
{
    const std::optional<Drumvel::DeviceEntry> device = registry().find(guid);
    if (!device)
        return false;
    CCertificateDialog dialog(status.certificate, fromStd(device->name), parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    std::string error;
    bool ok = false;
    if (dialog.choice() == CCertificateDialog::Choice::Trust)
        ok = registry().pinCertificate(guid, status.certificate.sha256, &error);
    else if (dialog.choice() == CCertificateDialog::Choice::UseCaFile)
        ok = registry().setCaFile(guid, dialog.caFile().toStdString(), &error);
    // Without a choice, ok stays false and the error empty, and the user sees no message. A
    // warning appears only when the registry gave a reason.
    if (!ok && !error.empty())
        QMessageBox::warning(parent, QCoreApplication::translate("Pelgast::DeviceFixes",
                                                                 "Certificate not trusted"),
                             fromStd(error));
    return ok;
}

// True means the device was saved, because the dialog is accepted only at the end of a successful
// save().
bool editDevice(const std::string& guid, QWidget* parent)
{
    const std::optional<Drumvel::DeviceEntry> device = registry().find(guid);
    if (!device)
        return false;
    CDeviceEditDialog dialog(device, parent);
    return dialog.exec() == QDialog::Accepted;
}

// The devices dialog labels its buttons with this, so a new DeviceFix needs a text here or its
// button would be blank.
QString buttonText(DeviceFix fix)
{
    switch (fix) {
    case kFixEnterPassword:
        return QCoreApplication::translate("Pelgast::DeviceFixes", "Enter password…");
    case kFixTrustCertificate:
        return QCoreApplication::translate("Pelgast::DeviceFixes", "Trust certificate…");
    case kFixUseCaFile:
        return QCoreApplication::translate("Pelgast::DeviceFixes", "Use a CA file…");
    case kFixEditDevice:
        return QCoreApplication::translate("Pelgast::DeviceFixes", "Edit device…");
    case kFixRetry:
        return QCoreApplication::translate("Pelgast::DeviceFixes", "Check again");
    }
    return QString();
}

} // namespace DeviceFixes

// ---- Fields of one device ------------------------------------------------------------------------

CDeviceEditDialog::CDeviceEditDialog(std::optional<Drumvel::DeviceEntry> existing,
                                     QWidget* parent)
    : QDialog(parent), m_bNew(!existing)
{
    // The entry also carries what has no field in the dialog, such as the guid, the pinned
    // fingerprint and the CA file. For a new device it keeps its defaults.
    if (existing)
        m_entry = *existing;
    setObjectName(QStringLiteral("m_pDlgDeviceFields"));
    setWindowTitle(m_bNew ? tr("Add a device") : tr("Edit device \"%1\"").arg(fromStd(m_entry.name)));
    // A child of the dialog, so closing the dialog during a test destroys the tester, which
    // cancels the check and drops its answer.
    m_pTester = new CDeviceTester(this);
    connect(m_pTester, &CDeviceTester::finished, this, &CDeviceEditDialog::showTest);

    m_pEditName = new QLineEdit(fromStd(m_entry.name), this);
    m_pEditName->setObjectName(QStringLiteral("m_pEditDeviceName"));
    m_pEditUrl = new QLineEdit(fromStd(m_entry.baseUrl), this);
    m_pEditUrl->setObjectName(QStringLiteral("m_pEditDeviceUrl"));
    m_pEditUrl->setPlaceholderText(QStringLiteral("https://analyser.example"));
    m_pEditUser = new QLineEdit(fromStd(m_entry.user), this);
    m_pEditUser->setObjectName(QStringLiteral("m_pEditDeviceUser"));
    m_pEditUser->setPlaceholderText(QStringLiteral("admin"));
    // Left empty for an existing device as well: a stored password is not shown, and an empty
    // field means "keep it" in both testConnection() and save().
    m_pEditPassword = new QLineEdit(this);
    m_pEditPassword->setObjectName(QStringLiteral("m_pEditDevicePassword"));
    m_pEditPassword->setEchoMode(QLineEdit::Password);
    m_pEditPassword->setPlaceholderText(m_bNew ? tr("asked for at first use when left empty")
                                               : tr("unchanged when left empty"));
    m_pChkRemember = new QCheckBox(tr("Remember the password in the desktop's keyring"), this);
    m_pChkRemember->setObjectName(QStringLiteral("m_pChkRememberPassword"));
    // Offered only where a keyring answers; off unless chosen for this device before.
    const bool keyring = Drumvel::CDeviceRegistry::keyringAvailable();
    m_pChkRemember->setChecked(keyring && m_entry.keyring);
    m_pChkRemember->setVisible(keyring);

    m_pLabelNameProblem = problemLabel(this, "m_pLabelNameProblem");
    m_pLabelUrlProblem = problemLabel(this, "m_pLabelUrlProblem");
    m_pLabelUserProblem = problemLabel(this, "m_pLabelUserProblem");
    m_pLabelSaveProblem = problemLabel(this, "m_pLabelSaveProblem");

    auto* form = new QFormLayout();
    form->addRow(tr("Name"), fieldWithProblem(this, m_pEditName, m_pLabelNameProblem));
    form->addRow(tr("Address (URL)"), fieldWithProblem(this, m_pEditUrl, m_pLabelUrlProblem));
    form->addRow(tr("User"), fieldWithProblem(this, m_pEditUser, m_pLabelUserProblem));
    form->addRow(tr("Password"), m_pEditPassword);
    form->addRow(QString(), m_pChkRemember);

    m_pBtnTest = new QPushButton(tr("Test connection"), this);
    m_pBtnTest->setObjectName(QStringLiteral("m_pBtnTestConnection"));
    // Buttons in a dialog are auto-default by nature; with that left on, Enter in a field could
    // start a test instead of saving.
    m_pBtnTest->setAutoDefault(false);
    m_pBtnTrust = new QPushButton(tr("Trust certificate…"), this);
    m_pBtnTrust->setObjectName(QStringLiteral("m_pBtnTrustFromTest"));
    m_pBtnTrust->setAutoDefault(false);
    m_pBtnTrust->hide();
    m_pLabelTestResult = new QLabel(this);
    m_pLabelTestResult->setObjectName(QStringLiteral("m_pLabelTestResult"));
    // The result can contain the subject and issuer of the device's certificate, text that comes
    // from outside, so it is shown as it stands and not as markup.
    m_pLabelTestResult->setTextFormat(Qt::PlainText);
    m_pLabelTestResult->setWordWrap(true);
    m_pLabelTestResult->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_pLabelTestResult->hide();
    auto* testRow = new QHBoxLayout();
    testRow->addWidget(m_pBtnTest);
    testRow->addWidget(m_pBtnTrust);
    testRow->addStretch(1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel, this);
    m_pBtnSave = buttons->button(QDialogButtonBox::Save);
    m_pBtnSave->setObjectName(QStringLiteral("m_pBtnSaveDevice"));
    // Save does not close the dialog by itself: save() calls accept() only when the registry has
    // taken the entry, so a failed save leaves the fields open with the problem shown.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { save(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(testRow);
    layout->addWidget(m_pLabelTestResult);
    layout->addWidget(m_pLabelSaveProblem);
    layout->addStretch(1);
    layout->addWidget(buttons);
    // A test's answer makes the dialog taller rather than squeezing the fields.
    layout->setSizeConstraint(QLayout::SetMinimumSize);
    setMinimumWidth(520);

    // Each field says what is wrong with it as it is typed.
    connect(m_pEditName, &QLineEdit::textChanged, this, [this] {
        // The entry's own guid goes along with the name, so the registry can tell which device the
        // name is meant for. checkFields() asks the same way when saving.
        showProblem(m_pLabelNameProblem,
                    fromStd(registry().nameProblem(trimmed(m_pEditName).toStdString(),
                                                   m_entry.guid)));
    });
    connect(m_pEditUrl, &QLineEdit::textChanged, this, [this] {
        showProblem(m_pLabelUrlProblem,
                    fromStd(Drumvel::CDeviceRegistry::urlProblem(trimmed(m_pEditUrl).toStdString())));
    });
    connect(m_pEditUser, &QLineEdit::textChanged, this, [this] {
        showProblem(m_pLabelUserProblem,
                    trimmed(m_pEditUser).isEmpty() ? tr("Enter the user name the device knows.")
                                                   : QString());
    });
    // Typing in this field is what lifts the block on testing after a refused password.
    connect(m_pEditPassword, &QLineEdit::textChanged, this, &CDeviceEditDialog::updateTestButton);
    connect(m_pBtnTest, &QPushButton::clicked, this, &CDeviceEditDialog::testConnection);
    // Works on the certificate of the last test. The name field may still be empty at this point,
    // and the address then stands in for the device's name.
    connect(m_pBtnTrust, &QPushButton::clicked, this, [this] {
        CCertificateDialog dialog(m_lastTest.certificate,
                                  trimmed(m_pEditName).isEmpty() ? trimmed(m_pEditUrl)
                                                                 : trimmed(m_pEditName),
                                  this);
        if (dialog.exec() != QDialog::Accepted)
            return;
        // The choice goes into m_entry only. The test that follows picks it up through
        // fieldsEntry(), and the registry learns of it in save(), so cancelling the dialog
        // discards it.
        if (dialog.choice() == CCertificateDialog::Choice::Trust)
            m_entry.pinnedSha256 = m_lastTest.certificate.sha256;
        else if (dialog.choice() == CCertificateDialog::Choice::UseCaFile)
            m_entry.caFile = dialog.caFile().toStdString();
        // The answer to the choice is seen at once.
        testConnection();
    });
}

CDeviceEditDialog::~CDeviceEditDialog() = default;

// An empty text means no problem and hides the label, so callers can pass on a check's result
// without testing it first.
void CDeviceEditDialog::showProblem(QLabel* label, const QString& problem)
{
    label->setText(problem);
    label->setVisible(!problem.isEmpty());
}

// Starts from m_entry so that values without a field, such as the guid or a pin chosen after a
// test, are kept. The three texts are trimmed: " Lab 1 " becomes "Lab 1". The password is not part
// of the entry and travels separately.
Drumvel::DeviceEntry CDeviceEditDialog::fieldsEntry() const
{
    Drumvel::DeviceEntry entry = m_entry;
    entry.name = trimmed(m_pEditName).toStdString();
    entry.baseUrl = trimmed(m_pEditUrl).toStdString();
    entry.user = trimmed(m_pEditUser).toStdString();
    return entry;
}

// Works out all three problems before judging, so the user sees each wrong field at once and not
// just the first.
bool CDeviceEditDialog::checkFields()
{
    const Drumvel::DeviceEntry entry = fieldsEntry();
    const QString name = fromStd(registry().nameProblem(entry.name, m_entry.guid));
    const QString url = fromStd(Drumvel::CDeviceRegistry::urlProblem(entry.baseUrl));
    const QString user =
        entry.user.empty() ? tr("Enter the user name the device knows.") : QString();
    showProblem(m_pLabelNameProblem, name);
    showProblem(m_pLabelUrlProblem, url);
    showProblem(m_pLabelUserProblem, user);
    return name.isEmpty() && url.isEmpty() && user.isEmpty();
}

bool CDeviceEditDialog::isTesting() const
{
    return m_pTester->isRunning();
}

// Only the address has to be valid for a test, so a connection can be tried before the device has
// a name. The answer arrives later in showTest().
void CDeviceEditDialog::testConnection()
{
    const Drumvel::DeviceEntry entry = fieldsEntry();
    const QString url = fromStd(Drumvel::CDeviceRegistry::urlProblem(entry.baseUrl));
    showProblem(m_pLabelUrlProblem, url);
    if (!url.isEmpty())
        return;
    // Taken untrimmed, unlike the other fields, because spaces can belong to a password.
    std::string password = m_pEditPassword->text().toStdString();
    // An edited device whose address and user stay keeps the password it has.
    if (password.empty() && !m_bNew) {
        // The stored password is used only for the stored address and user. If either was changed,
        // for example from "admin" to "guest", the test goes out with an empty password and the
        // old one is not sent to the new target. A password in any state other than given or
        // accepted is not taken either, which keeps a refused one from being sent again.
        const std::optional<Drumvel::DeviceEntry> stored = registry().find(m_entry.guid);
        const Drumvel::PasswordState state = registry().passwordState(m_entry.guid);
        if (stored && stored->baseUrl == entry.baseUrl && stored->user == entry.user &&
            (state == Drumvel::PasswordState::kGiven ||
             state == Drumvel::PasswordState::kAccepted))
            password = registry().password(m_entry.guid).value_or(std::string());
    }
    // The marks of the previous test are cleared first, so that an old refusal or trust button
    // does not stand beside the new attempt.
    m_bRefused = false;
    m_pBtnTrust->hide();
    m_pLabelTestResult->setText(tr("Asking the device…"));
    m_pLabelTestResult->show();
    // Stays off until the answer comes: typing a password meanwhile calls updateTestButton(),
    // which keeps it off while the tester runs, and showTest() calls it again at the end.
    m_pBtnTest->setEnabled(false);
    m_pTester->start(entry, password);
}

void CDeviceEditDialog::showTest(const DeviceStatus& status)
{
    // Kept for the trust button, which shows this certificate and pins its fingerprint.
    m_lastTest = status;
    QString text;
    if (status.state == kDeviceUsable) {
        text = tr("The device answered and can be used.");
    } else {
        text = status.reason();
        const QString advice = status.advice();
        if (!advice.isEmpty())
            text += QLatin1Char(' ') + advice;
    }
    if (status.state == kDeviceWrongPassword) {
        // The device refused this password: it is not sent again until another one is typed.
        m_qstrRefusedPassword = m_pEditPassword->text();
        m_bRefused = true;
    }
    m_pLabelTestResult->setText(text);
    m_pLabelTestResult->show();
    // Also needs a certificate that was really seen, since the dialog behind the button has
    // nothing to show without one.
    m_pBtnTrust->setVisible(certificateState(status.state) && status.certificate.seen());
    // Has to follow the refusal mark set above, because the button's state and its tooltip depend
    // on it.
    updateTestButton();
    // Sent last, so a receiver finds the labels and buttons already showing this result.
    emit testFinished(status);
}

// Called for each change of the password text and after each test. The refusal holds only while
// the field still contains the refused text: after "abc" was refused, typing "abcd" lifts it and
// the button comes back.
void CDeviceEditDialog::updateTestButton()
{
    if (m_bRefused && m_pEditPassword->text() != m_qstrRefusedPassword)
        m_bRefused = false;
    m_pBtnTest->setEnabled(!m_pTester->isRunning() && !m_bRefused);
    m_pBtnTest->setToolTip(m_bRefused ? tr("The device refused this password; type another one.")
                                      : QString());
}

// Stores in two steps: first the entry, then the password, which needs the guid that a new device
// gets only from the first step. False means the dialog stays open and a problem is shown.
bool CDeviceEditDialog::save()
{
    m_pLabelSaveProblem->hide();
    if (!checkFields())
        return false;
    Drumvel::DeviceEntry entry = fieldsEntry();
    std::string error;
    Drumvel::RegistryFailure failure = Drumvel::RegistryFailure::kNone;
    bool ok = false;
    if (m_bNew) {
        // The registry hands out the guid of a new device; an empty one means that the device was
        // not added.
        entry.guid = registry().add(entry, &error, &failure);
        ok = !entry.guid.empty();
    } else {
        ok = registry().update(entry, &error, &failure);
    }
    if (!ok) {
        // A name already in use is reported under the name field, where it can be corrected. Other
        // failures go to the general label above the buttons.
        showProblem(failure == Drumvel::RegistryFailure::kDuplicateName ? m_pLabelNameProblem
                                                                        : m_pLabelSaveProblem,
                    fromStd(error));
        return false;
    }
    // From here on the dialog stands for a registered device, so a further save would update it
    // and not add a second one.
    m_entry = entry;
    m_bNew = false;
    const std::string password = m_pEditPassword->text().toStdString();
    const bool remember =
        Drumvel::CDeviceRegistry::keyringAvailable() && m_pChkRemember->isChecked();
    // An empty field leaves the registry's password as it is. A typed one takes the keyring choice
    // with it.
    if (!password.empty())
        registry().setPassword(entry.guid, password, remember);
    // Covers the changes of the choice that setPassword() did not carry. Ticked with an empty
    // field: called. Ticked with a typed password: skipped, as it went along above. Unticked:
    // called in both cases. A choice equal to the entry's needs no call.
    if (remember != entry.keyring && (password.empty() || !remember))
        registry().setRememberPassword(entry.guid, remember, &error);
    accept();
    return true;
}

// ---- The list of devices -------------------------------------------------------------------------

CDevicesDialog::CDevicesDialog(ForgetDeviceData forget, QWidget* parent)
    : QDialog(parent), m_forget(std::move(forget))
{
    setObjectName(QStringLiteral("m_pDlgDevices"));
    setWindowTitle(tr("Devices"));
    auto* layout = new QVBoxLayout(this);

    m_pList = new QTreeWidget(this);
    m_pList->setObjectName(QStringLiteral("m_pListDevices"));
    m_pList->setRootIsDecorated(false);
    m_pList->setUniformRowHeights(true);
    // updateRow() writes the state to column 3 and reload() fills columns 0 to 2, so a new column
    // has to be matched there.
    m_pList->setHeaderLabels({tr("Device"), tr("Address"), tr("User"), tr("State")});
    m_pList->header()->setStretchLastSection(true);
    m_pList->setColumnWidth(0, 180);
    m_pList->setColumnWidth(1, 240);
    m_pList->setColumnWidth(2, 90);
    m_pList->setAccessibleName(tr("Registered devices"));

    m_pLabelDetail = new QLabel(this);
    m_pLabelDetail->setObjectName(QStringLiteral("m_pLabelDeviceDetail"));
    m_pLabelDetail->setTextFormat(Qt::PlainText);
    m_pLabelDetail->setWordWrap(true);
    m_pLabelDetail->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_pLabelDetail->setMinimumHeight(48);

    auto* fixRow = new QHBoxLayout();
    // All the buttons are made once and kept hidden; updateDetail() shows those that suit the
    // selected device. They stand in the order of this list, whatever order fixes() returns. The
    // number in the object name is the enum value, so kFixEditDevice becomes "m_pBtnDeviceFix3".
    for (DeviceFix fix : {kFixEnterPassword, kFixTrustCertificate, kFixUseCaFile, kFixEditDevice,
                          kFixRetry}) {
        auto* button = new QPushButton(DeviceFixes::buttonText(fix), this);
        button->setObjectName(QStringLiteral("m_pBtnDeviceFix%1").arg(static_cast<int>(fix)));
        button->setAutoDefault(false);
        button->hide();
        connect(button, &QPushButton::clicked, this, [this, fix] { runFix(fix); });
        fixRow->addWidget(button);
        m_fixButtons[fix] = button;
    }
    fixRow->addStretch(1);

    auto* buttonRow = new QHBoxLayout();
    m_pBtnAdd = new QPushButton(tr("Add…"), this);
    m_pBtnAdd->setObjectName(QStringLiteral("m_pBtnDeviceAdd"));
    m_pBtnEdit = new QPushButton(tr("Edit…"), this);
    m_pBtnEdit->setObjectName(QStringLiteral("m_pBtnDeviceEdit"));
    m_pBtnRemove = new QPushButton(tr("Remove…"), this);
    m_pBtnRemove->setObjectName(QStringLiteral("m_pBtnDeviceRemove"));
    auto* close = new QPushButton(tr("Close"), this);
    close->setObjectName(QStringLiteral("m_pBtnDevicesClose"));
    // The stretch after Remove pushes Close to the right end of the row.
    for (QPushButton* button : {m_pBtnAdd, m_pBtnEdit, m_pBtnRemove, close}) {
        button->setAutoDefault(false);
        buttonRow->addWidget(button);
        if (button == m_pBtnRemove)
            buttonRow->addStretch(1);
    }
    connect(m_pBtnAdd, &QPushButton::clicked, this, &CDevicesDialog::addDevice);
    connect(m_pBtnEdit, &QPushButton::clicked, this, &CDevicesDialog::editSelected);
    connect(m_pBtnRemove, &QPushButton::clicked, this, [this] { removeSelected(true); });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    // Also fires while reload() rebuilds the list, so updateDetail() has to cope with having no
    // current item.
    connect(m_pList, &QTreeWidget::currentItemChanged, this, &CDevicesDialog::updateDetail);
    connect(m_pList, &QTreeWidget::itemDoubleClicked, this, &CDevicesDialog::editSelected);

    layout->addWidget(m_pList, 1);
    layout->addWidget(m_pLabelDetail);
    layout->addLayout(fixRow);
    layout->addLayout(buttonRow);
    resize(760, 440);

    // The events object outlives this dialog. Naming the dialog as receiver ends the connections
    // when it is destroyed.
    CDeviceEvents& events = CDeviceEvents::instance();
    connect(&events, &CDeviceEvents::devicesChanged, this, &CDevicesDialog::reload);
    connect(&events, &CDeviceEvents::passwordStateChanged, this, [this](const QString& guid) {
        // A password event can concern a device that has no row here. Checking it would create a
        // tester and a status for nothing.
        if (itemOf(guid.toStdString()))
            check(guid.toStdString());
    });
    // Comes last, since it uses the list, the detail label and the buttons made above.
    reload();
}

CDevicesDialog::~CDevicesDialog() = default;

void CDevicesDialog::open(ForgetDeviceData forget, QWidget* parent)
{
    CDevicesDialog dialog(std::move(forget), parent);
    // With no devices yet, the add dialog opens by itself. The zero timer fires only once exec()
    // runs the event loop, so it appears over the list and not before it. The timer is bound to
    // the dialog and does nothing if that is already gone.
    if (registry().list().empty())
        QTimer::singleShot(0, &dialog, &CDevicesDialog::addDevice);
    dialog.exec();
}

// Rows are found by the guid kept as user data in column 0, not by the name, which can be edited.
// Gives nullptr when the device has no row.
QTreeWidgetItem* CDevicesDialog::itemOf(const std::string& guid) const
{
    for (int i = 0; i < m_pList->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = m_pList->topLevelItem(i);
        if (item->data(0, Qt::UserRole).toString().toStdString() == guid)
            return item;
    }
    return nullptr;
}

// Rebuilds the rows from the registry and starts a new check for each device. Testers are kept
// across reloads, so a check still running for a device is superseded and does not report twice.
void CDevicesDialog::reload()
{
    // Read before clear(), which takes the current item away with the rows.
    const std::string selected = selectedDevice();
    m_pList->clear();
    std::map<std::string, DeviceStatus> kept;
    for (const Drumvel::DeviceEntry& device : registry().list()) {
        auto* item = new QTreeWidgetItem(m_pList);
        item->setData(0, Qt::UserRole, fromStd(device.guid));
        item->setText(0, fromStd(device.name));
        item->setText(1, fromStd(device.baseUrl));
        item->setText(2, fromStd(device.user));
        // Needs the row with its guid already in the list, because updateRow() finds it through
        // itemOf().
        updateRow(device.guid);
        check(device.guid);
    }
    // Testers of removed devices are let go.
    for (auto it = m_testers.begin(); it != m_testers.end();) {
        // Runs after the new rows are in place, so a tester without a row belongs to a removed
        // device. The status is erased first, while the iterator still gives the guid; erase()
        // then returns the next position. Deleting the tester cancels a check still running.
        if (!itemOf(it->first)) {
            it->second->deleteLater();
            m_status.erase(it->first);
            it = m_testers.erase(it);
        } else {
            ++it;
        }
    }
    // The selection survives the rebuild if its device does; otherwise the first row is taken, and
    // an empty list has none.
    if (!selected.empty() && itemOf(selected))
        select(selected);
    else if (m_pList->topLevelItemCount() > 0)
        m_pList->setCurrentItem(m_pList->topLevelItem(0));
    // Called directly as well, so that the text and buttons also fit an empty list, where no row
    // is made current.
    updateDetail();
}

void CDevicesDialog::select(const std::string& guid)
{
    if (QTreeWidgetItem* item = itemOf(guid))
        m_pList->setCurrentItem(item);
}

// Empty when nothing is selected, which callers take as "no device".
std::string CDevicesDialog::selectedDevice() const
{
    const QTreeWidgetItem* item = m_pList->currentItem();
    return item ? item->data(0, Qt::UserRole).toString().toStdString() : std::string();
}

// A guid without a stored result gives a default status, whose state is kDeviceChecking, so an
// unknown device reads as not checked yet.
DeviceStatus CDevicesDialog::status(const std::string& guid) const
{
    const auto it = m_status.find(guid);
    return it == m_status.end() ? DeviceStatus() : it->second;
}

bool CDevicesDialog::isChecking() const
{
    for (const auto& [guid, tester] : m_testers)
        if (tester->isRunning())
            return true;
    return false;
}

QString CDevicesDialog::stateText(const std::string& guid) const
{
    const DeviceStatus s = status(guid);
    if (s.state == kDeviceChecking)
        return tr("checking…");
    QString text = s.stateText();
    // The reason belongs in the list for a certificate: "certificate not trusted: self-signed".
    if (certificateState(s.state) && s.certificate.seen()) {
        // Shorter words than those of DeviceStatus::reason(), to fit a table cell. An untrusted
        // certificate that is self-signed and expired gives "certificate not trusted: self-signed,
        // expired".
        QStringList why;
        if (s.certificate.problems & Mirsk::kCertPinChanged)
            why << tr("changed since it was trusted");
        if (s.certificate.problems & Mirsk::kCertSelfSigned)
            why << tr("self-signed");
        if (s.certificate.problems & Mirsk::kCertWrongName)
            why << tr("issued for another name");
        if (s.certificate.problems & Mirsk::kCertExpired)
            why << tr("expired");
        if (s.certificate.problems & Mirsk::kCertNotYetValid)
            why << tr("not yet valid");
        if (s.certificate.problems & Mirsk::kCertUnknownIssuer)
            why << tr("unknown issuer");
        if (!why.isEmpty())
            text += QStringLiteral(": ") + why.join(QStringLiteral(", "));
    }
    return text;
}

void CDevicesDialog::check(const std::string& guid)
{
    // A reference to the map's slot: a new guid gets a null pointer there, and the assignment
    // below stores the tester in the map itself. Each device has one tester, connected once, so
    // repeated checks do not deliver their answers several times.
    CDeviceTester*& tester = m_testers[guid];
    if (!tester) {
        tester = new CDeviceTester(this);
        // The guid is copied into the connection, because finished() carries only the status and
        // not the device it belongs to.
        connect(tester, &CDeviceTester::finished, this,
                [this, guid](const DeviceStatus& s) { onChecked(guid, s); });
    }
    // The old result is dropped before the start, so the row shows "checking…" and not a state
    // that may no longer hold.
    m_status[guid] = DeviceStatus();
    updateRow(guid);
    tester->start(guid);
}

// The result is stored first, because updateRow() and updateDetail() read it from m_status. The
// detail area is redrawn only for the selected device, so answers for the others do not disturb
// it.
void CDevicesDialog::onChecked(const std::string& guid, const DeviceStatus& s)
{
    m_status[guid] = s;
    updateRow(guid);
    if (guid == selectedDevice())
        updateDetail();
    emit checked(fromStd(guid));
}

// Does nothing for a device without a row. The tooltip holds the full reason, and none while a
// check runs.
void CDevicesDialog::updateRow(const std::string& guid)
{
    QTreeWidgetItem* item = itemOf(guid);
    if (!item)
        return;
    const DeviceStatus s = status(guid);
    item->setText(3, stateText(guid));
    item->setToolTip(3, s.state == kDeviceChecking ? QString() : s.reason());
}

void CDevicesDialog::updateDetail()
{
    const std::string guid = selectedDevice();
    // All fixes are hidden first, so that none remains from the device or state shown before; the
    // loop further down shows those that apply now.
    for (auto& [fix, button] : m_fixButtons)
        button->hide();
    m_pBtnEdit->setEnabled(!guid.empty());
    m_pBtnRemove->setEnabled(!guid.empty());
    if (guid.empty()) {
        // Without a selection the label invites the user to add a device, but only if the list is
        // really empty; otherwise it is blank.
        m_pLabelDetail->setText(m_pList->topLevelItemCount() == 0
                                    ? tr("No device is registered yet. Add the analysis device "
                                         "whose events you want to see.")
                                    : QString());
        return;
    }
    const DeviceStatus s = status(guid);
    // The registry may no longer have the device although its row is still there. The text then
    // starts without a name.
    const std::optional<Drumvel::DeviceEntry> device = registry().find(guid);
    QString text = device ? fromStd(device->name) + QStringLiteral(" — ") : QString();
    if (s.state == kDeviceChecking) {
        text += tr("checking…");
    } else if (s.state == kDeviceUsable) {
        text += tr("reachable; it can be used.");
    } else {
        text += stateText(guid) + QStringLiteral(". ") + s.reason();
        const QString advice = s.advice();
        if (!advice.isEmpty())
            text += QLatin1Char(' ') + advice;
        // Reached for failed states only, so a usable device or one being checked offers no fix
        // buttons.
        for (DeviceFix fix : s.fixes())
            if (QPushButton* button = fixButton(fix))
                button->show();
    }
    m_pLabelDetail->setText(text);
}

// Gives nullptr for a fix that has no button, and the caller then skips it.
QPushButton* CDevicesDialog::fixButton(DeviceFix fix) const
{
    const auto it = m_fixButtons.find(fix);
    return it == m_fixButtons.end() ? nullptr : it->second;
}

void CDevicesDialog::runFix(DeviceFix fix)
{
    // Copied before a dialog opens: the event loop keeps running behind it, and a registry event
    // can rebuild the list and remove the row. That is why the row is looked up again before the
    // check at the end.
    const std::string guid = selectedDevice();
    if (guid.empty())
        return;
    bool changed = false;
    switch (fix) {
    case kFixEnterPassword:
        changed = DeviceFixes::enterPassword(guid, this);
        break;
    // Both lead to the same dialog, in which the user can either trust the certificate or choose a
    // CA file.
    case kFixTrustCertificate:
    case kFixUseCaFile:
        changed = DeviceFixes::trustCertificate(guid, status(guid), this);
        break;
    case kFixEditDevice:
        changed = DeviceFixes::editDevice(guid, this);
        break;
    // Nothing is altered here; the flag only makes the check below run.
    case kFixRetry:
        changed = true;
        break;
    }
    // The registry's events re-check what changed there; a password or a retry is checked here.
    if (changed && itemOf(guid))
        check(guid);
}

void CDevicesDialog::addDevice()
{
    CDeviceEditDialog dialog(std::nullopt, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The registry's own event is queued and comes later, so the list is rebuilt here at once;
    // otherwise there would be no row to select. The later reload keeps that selection.
    reload();
    select(dialog.guid());
}

void CDevicesDialog::editSelected()
{
    const std::string guid = selectedDevice();
    if (guid.empty())
        return;
    // A cancelled dialog leaves the rows and their results untouched. After a save the list is
    // rebuilt at once and the same device selected again.
    if (DeviceFixes::editDevice(guid, this)) {
        reload();
        select(guid);
    }
}

// Returns true only when the registry has removed the device. With confirm false the question is
// skipped, but the warnings about a failure still appear.
bool CDevicesDialog::removeSelected(bool confirm)
{
    const std::string guid = selectedDevice();
    const std::optional<Drumvel::DeviceEntry> device = registry().find(guid);
    if (!device)
        return false;
    if (confirm) {
        QMessageBox question(QMessageBox::Question, tr("Remove device"),
                             tr("Remove the device \"%1\"?\n\nIts dashboard settings and stored "
                                "figures are removed with it; the device itself is not changed.")
                                 .arg(fromStd(device->name)),
                             QMessageBox::Yes | QMessageBox::No, this);
        question.setObjectName(QStringLiteral("m_pMsgRemoveDevice"));
        // Enter alone keeps the device; removing it takes a deliberate Yes.
        question.setDefaultButton(QMessageBox::No);
        if (question.exec() != QMessageBox::Yes)
            return false;
    }
    QString forgetError;
    // The device's data goes first, while the device is still registered. If that fails the device
    // stays in the list with the reason shown, and the removal can be tried again. Without a
    // callback this step is skipped.
    if (m_forget && !m_forget(guid, &forgetError)) {
        QMessageBox::warning(this, tr("Remove device"),
                             tr("The device \"%1\" stays: %2").arg(fromStd(device->name),
                                                                    forgetError));
        return false;
    }
    std::string error;
    if (!registry().remove(guid, &error)) {
        QMessageBox::warning(this, tr("Remove device"), fromStd(error));
        return false;
    }
    reload();
    return true;
}

} // namespace Pelgast
