// The device windows: the fields of a device with their checks and its test connection, the list
// of devices with their states and Remove, the certificate question and the password question.
#include "SimulatorProcess.h"
#include "TestCertificates.h"

#include "Drumvel/DeviceRegistry.h"
#include "Mirsk/Trust.h"
#include "Pelgast/CertificateDialog.h"
#include "Pelgast/DevicesDialog.h"
#include "Pelgast/PasswordDialog.h"
#include "resources/EventDashResources.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

using Pelgast::CCertificateDialog;
using Pelgast::CDeviceEditDialog;
using Pelgast::CDevicesDialog;
using Pelgast::CPasswordDialog;

// The directory is created on the first call, which main() makes before any test runs. Being a
// function-local static, it is deleted only after main() has returned, so it outlives the
// application object and every test.
QTemporaryDir& dataDir()
{
    static QTemporaryDir dir;
    return dir;
}

// One registry serves the whole process. The dialogs under test save into the same instance, which
// is why the tests can check a dialog's work here, and why devices left by one test would be seen
// by the next.
Drumvel::CDeviceRegistry& registry()
{
    return Drumvel::CDeviceRegistry::Instance();
}

void removeAllDevices()
{
    for (const Drumvel::DeviceEntry& device : registry().list())
        registry().remove(device.guid);
}

// Returns the guid the registry gave the new device, which is the key for all later lookups. The
// default address uses port 1 on the local machine, where no listener is expected, so a test that
// needs a reachable device has to pass the simulator's address.
std::string addDevice(const std::string& name, const std::string& url = "http://127.0.0.1:1",
                      const std::string& user = "admin")
{
    Drumvel::DeviceEntry entry;
    entry.name = name;
    entry.baseUrl = url;
    entry.user = user;
    std::string error;
    const std::string guid = registry().add(entry, &error);
    // EXPECT rather than ASSERT, because ASSERT macros return without a value and so cannot be
    // used in a function that returns one. After a refusal the caller goes on with an empty guid.
    EXPECT_FALSE(guid.empty()) << error;
    return guid;
}

// Answers the next modal dialog (a question box, a nested dialog) with `answer`, once it shows.
void whenModalShows(std::function<void(QWidget*)> answer)
{
    // Call this before the step that opens the dialog: a modal dialog runs its own event loop and
    // blocks the caller, so the answer has to come from a timer firing inside that loop. The timer
    // keeps polling every 20 ms until a modal widget appears, so arm it only when one is sure to
    // follow.
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, [timer, answer] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            // Stopped before the answer runs, since a click in it may open another dialog or spin
            // the event loop, and a second tick would then answer twice. deleteLater() is used
            // because this code is still running inside the timer's own signal.
            timer->stop();
            timer->deleteLater();
            answer(modal);
        }
    });
    timer->start(20);
}

// A self-signed certificate for 127.0.0.1 and the simulator serving HTTPS with it.
struct HttpsDevice
{
    // The order of the members matters: the certificates are built from the path of this
    // directory, so it must come first. Destruction runs the other way, so the simulator goes
    // before the files it was started with.
    QTemporaryDir dir;
    TestCertificates certificates{dir.path().toStdString()};
    std::string cert;
    std::string sha256;
    // Stays null when the certificate could not be made, so check that the error is empty before
    // using it.
    std::unique_ptr<SimulatorProcess> sim;
    std::string error;

    // A constructor cannot use ASSERT macros, so a failure is left in the error text and each test
    // asserts on that first.
    HttpsDevice()
    {
        // The address is also given as an IP entry of the alternative names, because clients match
        // a numeric host against those. Without it the name would be a second problem beside the
        // missing issuer.
        if (!certificates.makeServer("device", "127.0.0.1", "IP:127.0.0.1", "")) {
            error = certificates.error();
            return;
        }
        cert = certificates.certificatePath("device");
        sha256 = certificates.sha256("device");
        SimulatorOptions options;
        options.generate = "days=7,tasks=3,seed=5";
        options.extraArgs = {"--tls-cert", cert, "--tls-key", certificates.keyPath("device")};
        sim = std::make_unique<SimulatorProcess>(options);
        if (!sim->isRunning())
            error = sim->startError();
    }
};

// Clears the registry before each test rather than after it, so a test that stopped halfway cannot
// disturb the next one.
class DeviceWindows : public ::testing::Test
{
protected:
    void SetUp() override { removeAllDevices(); }
};

// ---- The fields of a device ----------------------------------------------------------------------

struct FieldCase
{
    // Becomes the last part of the test's name, so it must be unique within the suite and hold
    // only letters, digits and underscores.
    const char* name;
    QString deviceName;
    QString url;
    QString user;
    const char* problemAt; // object name of the label that must say why; nullptr: no problem
};

// Takes WithParamInterface instead of TestWithParam, because DeviceWindows already derives from
// ::testing::Test and a second copy of that base would be ambiguous.
class DeviceFields : public DeviceWindows, public ::testing::WithParamInterface<FieldCase>
{
};

TEST_P(DeviceFields, SayWhatIsWrongAtTheField)
{
    // The device that the SameNameOtherCase row collides with. It is there for the other rows too,
    // so the registry holds one device before each save.
    addDevice("Lobby analyser");
    const FieldCase& c = GetParam();
    CDeviceEditDialog dialog(std::nullopt);
    dialog.nameEdit()->setText(c.deviceName);
    dialog.urlEdit()->setText(c.url);
    dialog.userEdit()->setText(c.user);
    EXPECT_EQ(dialog.checkFields(), c.problemAt == nullptr);
    for (QLabel* label :
         {dialog.nameProblemLabel(), dialog.urlProblemLabel(), dialog.userProblemLabel()}) {
        // For the NoName row this is true for the name label and false for the other two, so a
        // message at a wrong field fails as well as a missing one. The match is by object name:
        // renaming a label in the dialog breaks these rows.
        const bool expected = c.problemAt && label->objectName() == QLatin1String(c.problemAt);
        // The dialog is never shown, so isVisible() would be false for each label. isHidden()
        // tells whether the label itself was hidden explicitly.
        EXPECT_EQ(!label->isHidden(), expected) << label->objectName().toStdString();
        EXPECT_EQ(!label->text().isEmpty(), expected) << label->objectName().toStdString();
    }
    // Save refuses the same fields and adds nothing.
    const size_t before = registry().list().size();
    EXPECT_EQ(dialog.save(), c.problemAt == nullptr);
    // The count starts at 1: the Fine row must bring it to 2, the other rows must leave it at 1.
    EXPECT_EQ(registry().list().size(), before + (c.problemAt == nullptr ? 1 : 0));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DeviceFields,
    ::testing::Values(
        FieldCase{"Fine", "Car park", "https://analyser.example:8443", "admin", nullptr},
        FieldCase{"NoName", "", "http://127.0.0.1:8080", "admin", "m_pLabelNameProblem"},
        FieldCase{"SameNameOtherCase", " lobby ANALYSER ", "http://127.0.0.1:8080", "admin",
                  "m_pLabelNameProblem"},
        FieldCase{"OtherScheme", "Car park", "ftp://analyser.example", "admin",
                  "m_pLabelUrlProblem"},
        FieldCase{"NoHost", "Car park", "https://", "admin", "m_pLabelUrlProblem"},
        FieldCase{"PortOutOfRange", "Car park", "http://analyser.example:70000", "admin",
                  "m_pLabelUrlProblem"},
        FieldCase{"NoUser", "Car park", "http://analyser.example", "", "m_pLabelUserProblem"}),
    [](const ::testing::TestParamInfo<FieldCase>& info) { return info.param.name; });

TEST_F(DeviceWindows, SavingANewDeviceKeepsItsPasswordInMemoryOnly)
{
    // std::nullopt opens the dialog for a new device; passing an entry, as the editing test does,
    // opens it for that device.
    CDeviceEditDialog dialog(std::nullopt);
    EXPECT_FALSE(dialog.rememberBox()->isChecked()) << "the keyring is chosen, never assumed";
    dialog.nameEdit()->setText(QStringLiteral("Car park"));
    dialog.urlEdit()->setText(QStringLiteral("http://127.0.0.1:8080"));
    dialog.userEdit()->setText(QStringLiteral("operator"));
    dialog.passwordEdit()->setText(QStringLiteral("s3cret-Pw-4711"));
    ASSERT_TRUE(dialog.save());
    const std::optional<Drumvel::DeviceEntry> entry = registry().find(dialog.guid());
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(entry->name, "Car park");
    EXPECT_EQ(entry->user, "operator");
    EXPECT_FALSE(entry->keyring);
    // The registry holds the password for this session although the keyring box was left unticked.
    EXPECT_EQ(registry().passwordState(dialog.guid()), Drumvel::PasswordState::kGiven);
    // Reads the raw bytes of the registry's file after the save and searches them for the typed
    // password, so it would turn up under any key or in any part of the file.
    QFile file(QString::fromStdString(registry().filePath()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().contains("s3cret-Pw-4711"));
}

TEST_F(DeviceWindows, EditingKeepsTheDeviceAndItsOwnNameIsNoDuplicate)
{
    const std::string guid = addDevice("Lobby analyser");
    CDeviceEditDialog dialog(registry().find(guid));
    // Differs from the stored name only in case, which a new device would be refused for. Here it
    // must pass, so the duplicate check has to leave out the device being edited.
    dialog.nameEdit()->setText(QStringLiteral("LOBBY analyser"));
    dialog.urlEdit()->setText(QStringLiteral("http://127.0.0.1:9090"));
    ASSERT_TRUE(dialog.save());
    EXPECT_EQ(dialog.guid(), guid);
    // Still one device: the save changed the entry under its old guid and did not add a second.
    ASSERT_EQ(registry().list().size(), 1u);
    EXPECT_EQ(registry().find(guid)->name, "LOBBY analyser");
    EXPECT_EQ(registry().find(guid)->baseUrl, "http://127.0.0.1:9090");
}

// ---- Test connection -----------------------------------------------------------------------------

TEST_F(DeviceWindows, TestConnectionSaysWhetherTheDeviceCanBeUsed)
{
    SimulatorProcess sim;
    ASSERT_TRUE(sim.isRunning()) << sim.startError();
    CDeviceEditDialog dialog(std::nullopt);
    dialog.nameEdit()->setText(QStringLiteral("Simulator"));
    dialog.urlEdit()->setText(QString::fromStdString(sim.baseUrl()));
    dialog.userEdit()->setText(QString::fromStdString(sim.user()));

    // A wrong password: said so, and not tried again until another one is typed.
    dialog.passwordEdit()->setText(QStringLiteral("not-the-password"));
    // Only starts the test; the result arrives through the event loop. qWaitFor() keeps that loop
    // running until isTesting() turns false, or gives up after 30 seconds.
    dialog.testConnection();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.isTesting(); }, 30000));
    EXPECT_EQ(dialog.lastTest().state, Pelgast::kDeviceWrongPassword);
    EXPECT_FALSE(dialog.testResultLabel()->text().isEmpty());
    EXPECT_FALSE(dialog.testButton()->isEnabled());
    dialog.passwordEdit()->setText(QString::fromStdString(sim.password()));
    EXPECT_TRUE(dialog.testButton()->isEnabled());

    dialog.testConnection();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.isTesting(); }, 30000));
    EXPECT_EQ(dialog.lastTest().state, Pelgast::kDeviceUsable)
        << dialog.testResultLabel()->text().toStdString();
    EXPECT_TRUE(dialog.trustButton()->isHidden());
    // The test keeps nothing: no device was added.
    EXPECT_TRUE(registry().list().empty());
}

TEST_F(DeviceWindows, TestConnectionOfAnUnreachableDeviceSaysSo)
{
    // The name is left empty on purpose: a connection test needs only the address and the user,
    // while saving would be refused.
    CDeviceEditDialog dialog(std::nullopt);
    dialog.urlEdit()->setText(QStringLiteral("http://127.0.0.1:1"));
    dialog.userEdit()->setText(QStringLiteral("admin"));
    dialog.testConnection();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.isTesting(); }, 30000));
    EXPECT_EQ(dialog.lastTest().state, Pelgast::kDeviceUnreachable);
    // Unlike after a wrong password, the same test may be repeated at once, since the device may
    // have come back meanwhile.
    EXPECT_TRUE(dialog.testButton()->isEnabled());
}

TEST_F(DeviceWindows, ASelfSignedDeviceIsTrustedFromTheTestAndSavedWithItsPin)
{
    HttpsDevice device;
    ASSERT_TRUE(device.error.empty()) << device.error;
    CDeviceEditDialog dialog(std::nullopt);
    dialog.nameEdit()->setText(QStringLiteral("Gate"));
    dialog.urlEdit()->setText(QString::fromStdString(device.sim->baseUrl()));
    dialog.userEdit()->setText(QString::fromStdString(device.sim->user()));
    dialog.passwordEdit()->setText(QString::fromStdString(device.sim->password()));
    dialog.testConnection();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.isTesting(); }, 30000));
    ASSERT_EQ(dialog.lastTest().state, Pelgast::kDeviceCertificateUntrusted);
    // The problems are bit flags and several can be set together, so the test looks at the one bit
    // instead of comparing the whole value.
    EXPECT_TRUE(dialog.lastTest().certificate.problems & Mirsk::kCertSelfSigned);
    ASSERT_FALSE(dialog.trustButton()->isHidden());
    const std::string seen = dialog.lastTest().certificate.sha256;
    // Two independent sources: the dialog took its value from the connection, the fixture took its
    // own from the certificate it made.
    EXPECT_EQ(seen, device.sha256) << "the fingerprint of the device's own certificate";

    QString shownFingerprint;
    // Armed before the click below, which does not return until the question has been answered.
    // ASSERT_NE in here leaves only the lambda, not the test.
    whenModalShows([&](QWidget* modal) {
        auto* question = qobject_cast<CCertificateDialog*>(modal);
        ASSERT_NE(question, nullptr);
        shownFingerprint = question->fingerprintLabel()->text();
        question->trustButton()->click();
    });
    // The wait that follows checks the state as well as isTesting(). With isTesting() alone it
    // could end before the second test has begun, while lastTest() still holds the untrusted
    // result of the first.
    dialog.trustButton()->click();
    // The choice is tested at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.isTesting() &&
                                 dialog.lastTest().state != Pelgast::kDeviceCertificateUntrusted; }, 30000));
    EXPECT_EQ(dialog.lastTest().state, Pelgast::kDeviceUsable)
        << dialog.testResultLabel()->text().toStdString();
    ASSERT_TRUE(dialog.save());
    const std::optional<Drumvel::DeviceEntry> entry = registry().find(dialog.guid());
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(entry->pinnedSha256, seen);
    // The entry keeps the fingerprint as it was reported, the question shows it in display form,
    // so the stored value is converted before the two are compared.
    EXPECT_EQ(shownFingerprint.toStdString(), Mirsk::displayFingerprint(seen));
}

// ---- The list ------------------------------------------------------------------------------------

TEST_F(DeviceWindows, ListSaysEachDevicesStateInWords)
{
    SimulatorProcess sim;
    ASSERT_TRUE(sim.isRunning()) << sim.startError();
    const std::string good = addDevice("Simulator", sim.baseUrl(), sim.user());
    registry().setPassword(good, sim.password());
    const std::string wrong = addDevice("Wrong password", sim.baseUrl(), sim.user());
    registry().setPassword(wrong, "not-the-password");
    const std::string gone = addDevice("Switched off", "http://127.0.0.1:1");

    // No callback is needed as nothing is removed here. The constructor itself fills the list and
    // starts the checks, so the rows can be counted before any result is in.
    CDevicesDialog dialog(nullptr);
    EXPECT_EQ(dialog.list()->topLevelItemCount(), 3);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.isChecking(); }, 30000));
    EXPECT_EQ(dialog.status(good).state, Pelgast::kDeviceUsable);
    EXPECT_EQ(dialog.status(wrong).state, Pelgast::kDeviceWrongPassword);
    EXPECT_EQ(dialog.status(gone).state, Pelgast::kDeviceUnreachable);
    for (const std::string& guid : {good, wrong, gone})
        EXPECT_FALSE(dialog.stateText(guid).isEmpty());

    // Choosing the refused device offers its fix.
    dialog.select(wrong);
    // The button stays the same object while the selection changes; only its visibility follows
    // the selected device's state. That is why the pointer can be used again after select(good).
    QPushButton* enterPassword = dialog.fixButton(Pelgast::kFixEnterPassword);
    ASSERT_NE(enterPassword, nullptr);
    EXPECT_FALSE(enterPassword->isHidden());
    EXPECT_FALSE(dialog.detailLabel()->text().isEmpty());
    dialog.select(good);
    EXPECT_TRUE(enterPassword->isHidden());
}

TEST_F(DeviceWindows, RemoveAsksFirstAndTakesTheModulesDataWithIt)
{
    const std::string keep = addDevice("Entrance");
    const std::string drop = addDevice("Car park");
    std::vector<std::string> forgotten;
    // Called with the guid of the device to be removed. Returning true lets the removal go on;
    // false, with a text in the second argument, stops it.
    CDevicesDialog dialog([&](const std::string& guid, QString*) {
        forgotten.push_back(guid);
        return true;
    });
    dialog.select(drop);

    // "No" keeps everything.
    whenModalShows([](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->text().contains(QStringLiteral("Car park")));
        box->button(QMessageBox::No)->click();
    });
    // The argument true makes removeSelected() ask first. After "No" it returns false without
    // having called the callback.
    EXPECT_FALSE(dialog.removeSelected(true));
    EXPECT_TRUE(forgotten.empty());
    EXPECT_TRUE(registry().find(drop).has_value());

    whenModalShows([](QWidget* modal) {
        qobject_cast<QMessageBox*>(modal)->button(QMessageBox::Yes)->click();
    });
    EXPECT_TRUE(dialog.removeSelected(true));
    // Exactly one call, for the selected device: neither the refused attempt nor the other device
    // may appear in the list.
    EXPECT_EQ(forgotten, std::vector<std::string>{drop});
    EXPECT_FALSE(registry().find(drop).has_value());
    EXPECT_TRUE(registry().find(keep).has_value());
    EXPECT_EQ(dialog.list()->topLevelItemCount(), 1);
}

TEST_F(DeviceWindows, ADeviceWhoseDataCannotBeForgottenStays)
{
    const std::string guid = addDevice("Car park");
    CDevicesDialog dialog([](const std::string&, QString* error) {
        *error = QStringLiteral("the settings file is locked");
        return false;
    });
    dialog.select(guid);
    QString said;
    // The modal box here is the failure message, not the question, because removeSelected(false)
    // skips asking. Its text must carry the callback's error.
    whenModalShows([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        said = box->text();
        box->accept();
    });
    EXPECT_FALSE(dialog.removeSelected(false));
    EXPECT_TRUE(said.contains(QStringLiteral("locked"))) << said.toStdString();
    // The device stays because the callback failed. A caller may rely on this: the registry entry
    // goes only once the module's data is gone.
    EXPECT_TRUE(registry().find(guid).has_value());
}

// ---- The certificate question --------------------------------------------------------------------

struct ReasonCase
{
    const char* name;
    unsigned problems;
    // How many sentences are expected, not a set of flags.
    int reasons;
};

class CertificateReasons : public ::testing::TestWithParam<ReasonCase>
{
};

TEST_P(CertificateReasons, OneSentencePerReason)
{
    Mirsk::CertificateInfo certificate;
    certificate.problems = GetParam().problems;
    certificate.host = "analyser.example";
    certificate.notAfter = "2026-01-31T12:00:00Z";
    const QStringList reasons = CCertificateDialog::reasons(certificate);
    EXPECT_EQ(reasons.size(), GetParam().reasons) << reasons.join('|').toStdString();
    // The details are checked only for the flags that are set: the host for a wrong name, the day
    // of notAfter for an expired certificate. The WrongNameAndExpired row goes through both.
    if (certificate.problems & Mirsk::kCertWrongName)
        EXPECT_TRUE(reasons.join(' ').contains(QStringLiteral("analyser.example")));
    if (certificate.problems & Mirsk::kCertExpired)
        EXPECT_TRUE(reasons.join(' ').contains(QStringLiteral("2026-01-31")));
}

// Two flags give two sentences. The NothingNamed row sets no flag and still expects one, so the
// question never appears without a reason.
INSTANTIATE_TEST_SUITE_P(
    Cases, CertificateReasons,
    ::testing::Values(ReasonCase{"SelfSigned", Mirsk::kCertSelfSigned, 1},
                      ReasonCase{"WrongNameAndExpired", Mirsk::kCertWrongName | Mirsk::kCertExpired,
                                 2},
                      ReasonCase{"UnknownIssuer", Mirsk::kCertUnknownIssuer, 1},
                      ReasonCase{"PinChanged", Mirsk::kCertPinChanged, 1},
                      ReasonCase{"NothingNamed", 0, 1}),
    [](const ::testing::TestParamInfo<ReasonCase>& info) { return info.param.name; });

TEST(CertificateQuestion, ShowsTheFingerprintAndTakesOnlyARealCaFile)
{
    HttpsDevice device;
    ASSERT_TRUE(device.error.empty()) << device.error;
    Mirsk::CertificateInfo certificate;
    certificate.problems = Mirsk::kCertSelfSigned;
    certificate.subject = "CN=127.0.0.1";
    // A made-up value of the right length: SHA-256 has 32 bytes, which makes 64 hex digits.
    certificate.sha256 = std::string(64, 'a');
    CCertificateDialog dialog(certificate, QStringLiteral("Gate"));
    EXPECT_TRUE(dialog.windowTitle().contains(QStringLiteral("Gate")));
    EXPECT_EQ(dialog.fingerprintLabel()->text().toStdString(),
              Mirsk::displayFingerprint(certificate.sha256));
    EXPECT_TRUE(dialog.reasonLabel()->text().contains(QStringLiteral("self-signed")));

    QTemporaryDir dir;
    const QString notACertificate = dir.filePath(QStringLiteral("notes.txt"));
    QFile file(notACertificate);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a certificate\n");
    // Closing flushes the text to disk, so the dialog reads the finished file and not an empty
    // one.
    file.close();
    EXPECT_FALSE(dialog.chooseCaFile(notACertificate));
    EXPECT_FALSE(dialog.caFileProblemLabel()->isHidden());
    // A refused file leaves the question open: the problem is shown and no choice has been made.
    EXPECT_EQ(dialog.choice(), CCertificateDialog::Choice::None);

    // A self-signed certificate is its own issuer, so the device's certificate file can serve as
    // the CA file. Accepting it also closes the dialog with Accepted, without a further click.
    EXPECT_TRUE(dialog.chooseCaFile(QString::fromStdString(device.cert)));
    EXPECT_EQ(dialog.choice(), CCertificateDialog::Choice::UseCaFile);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

// ---- The password question -----------------------------------------------------------------------

TEST(PasswordQuestion, NamesTheDeviceNeverAnswersEmptyAndRemembersOnlyWhenTicked)
{
    Drumvel::PasswordQuestion question;
    question.device.name = "Lobby analyser";
    question.device.user = "admin";
    question.device.baseUrl = "https://analyser.example";
    question.keyringAvailable = true;
    CPasswordDialog dialog(question);
    EXPECT_TRUE(dialog.windowTitle().contains(QStringLiteral("Password")));
    EXPECT_TRUE(dialog.windowTitle().contains(QStringLiteral("Lobby analyser")));
    // Must stop the test on null, because the box exists only when a keyring is available and is
    // used right below.
    ASSERT_NE(dialog.rememberBox(), nullptr);
    EXPECT_FALSE(dialog.rememberBox()->isChecked());
    EXPECT_EQ(dialog.passwordEdit()->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(dialog.okButton()->isEnabled());
    dialog.passwordEdit()->setText(QStringLiteral("x"));
    EXPECT_TRUE(dialog.okButton()->isEnabled());
    EXPECT_FALSE(dialog.answer().remember);
    dialog.rememberBox()->setChecked(true);
    EXPECT_TRUE(dialog.answer().remember);

    // Without a keyring there is nothing to tick, and nothing is remembered.
    question.keyringAvailable = false;
    // A second dialog is needed, since the first was built while the keyring was available and
    // already has its box.
    CPasswordDialog withoutKeyring(question);
    EXPECT_EQ(withoutKeyring.rememberBox(), nullptr);
    withoutKeyring.passwordEdit()->setText(QStringLiteral("x"));
    EXPECT_FALSE(withoutKeyring.answer().remember);
}

TEST(PasswordQuestion, GermanTitleSaysPasswort)
{
    // The translation is loaded from the built-in resources, so they must be registered before the
    // ":/" path can be opened.
    ASSERT_TRUE(EventDashResources::ensureRegistered());
    QTranslator german;
    ASSERT_TRUE(german.load(QStringLiteral(":/i18n/eventdash_de.qm")));
    // Installed before the dialog is built, because the title is translated during construction.
    QCoreApplication::installTranslator(&german);
    Drumvel::PasswordQuestion question;
    question.device.name = "Eingang";
    CPasswordDialog dialog(question);
    // Removed as soon as the dialog exists, so later tests see the source language again. The
    // title keeps the German text it was given.
    QCoreApplication::removeTranslator(&german);
    EXPECT_TRUE(dialog.windowTitle().contains(QStringLiteral("Passwort")));
    EXPECT_TRUE(dialog.windowTitle().contains(QStringLiteral("Eingang")));
}

} // namespace

int main(int argc, char** argv)
{
    // The platform is read when QApplication is constructed, so it has to be set before that. A
    // value already in the environment wins, for example to watch the windows on a real screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Ends before any test runs, with a code that differs from the 1 that RUN_ALL_TESTS() returns
    // for failed tests.
    if (!dataDir().isValid())
        return 2;
    // Set before the application object and before the first call of registry(), so that whatever
    // reads the variable finds the temporary directory.
    qputenv("EVENTDASH_DATA_DIR", dataDir().path().toLocal8Bit());
    // Must live for the whole run: widgets cannot be created without it, and the timers of
    // whenModalShows() have it as their parent.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
