// The client window on the offscreen platform: module bar, frame buttons, messages, geometry,
// auto-setup, password.
#include "ClientTestSupport.h"

#include "ClientWindow.h"
#include "Drumvel/DeviceRegistry.h"
#include "PasswordPrompt.h"
#include "Vorlek/LogCapture.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QDialog>
#include <QFrame>
#include <QInputDialog>
#include <QLabel>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QToolButton>

#include <atomic>
#include <thread>

using namespace ClientTest;
using EventDashClient::ClientMessage;
using EventDashClient::ClientWindow;

namespace {

QStringList callsOf(const QWidget* widget)
{
    return widget ? widget->property("calls").toStringList() : QStringList();
}

class ClientWindowTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_data.isValid()); }
    QString settingsFile() const { return m_data.filePath("client-window.ini"); }

    QTemporaryDir m_data;
};

} // namespace

TEST_F(ClientWindowTest, ShowsAButtonAndThePageOfEachModule)
{
    ClientWindow window(testPluginDir(), settingsFile());
    ASSERT_EQ(window.loadModules(), 1);
    window.show();

    auto* button = window.findChild<QToolButton*>("m_pTestModuleBtn");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button, window.moduleButton(0));
    EXPECT_EQ(button->text(), QStringLiteral("Test Module"));
    EXPECT_FALSE(button->icon().isNull());
    EXPECT_TRUE(button->isChecked());
    EXPECT_TRUE(button->isVisible());

    auto* stack = window.findChild<QStackedWidget*>("m_pModuleStack");
    ASSERT_NE(stack, nullptr);
    EXPECT_EQ(stack->currentWidget(), window.currentModuleWidget());
    EXPECT_EQ(window.currentModuleWidget()->objectName(), QStringLiteral("TestAIWidget"));
    EXPECT_FALSE(window.hasProblems());
    EXPECT_FALSE(window.findChild<QFrame*>("m_pMessageArea")->isVisible());
}

struct FrameButtonCase
{
    const char* name;
    const char* button;
    const char* slot;
};

void PrintTo(const FrameButtonCase& c, std::ostream* os)
{
    *os << c.name;
}

class FrameButtons : public ClientWindowTest, public ::testing::WithParamInterface<FrameButtonCase>
{
};

TEST_P(FrameButtons, ReachTheCurrentModulesSlot)
{
    const FrameButtonCase& c = GetParam();
    ClientWindow window(testPluginDir(), settingsFile());
    ASSERT_EQ(window.loadModules(), 1);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QPointer<QWidget> module = window.currentModuleWidget();
    ASSERT_TRUE(callsOf(module).isEmpty());

    auto* button = window.findChild<QToolButton*>(c.button);
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);

    const QStringList calls = callsOf(module);
    ASSERT_FALSE(calls.isEmpty());
    EXPECT_EQ(calls.front(), QString::fromLatin1(c.slot));
    EXPECT_EQ(calls.count(QString::fromLatin1(c.slot)), 1);
    if (QByteArray(c.button) == "m_pBtnClose") {
        // Told first, then the window closes and the module may keep its state.
        EXPECT_FALSE(window.isVisible());
        EXPECT_EQ(calls, QStringList({"onCloseBtnClicked", "saveState"}));
    } else {
        EXPECT_EQ(calls.size(), 1);
    }
    if (QByteArray(c.button) == "m_pBtnMinimum") {
        EXPECT_TRUE(window.windowState() & Qt::WindowMinimized);
    }
}

INSTANTIATE_TEST_SUITE_P(
    ClientWindow, FrameButtons,
    ::testing::Values(FrameButtonCase{"Settings", "m_pBtnConfig", "onConfigBtnClicked"},
                      FrameButtonCase{"Minimise", "m_pBtnMinimum", "onMinmumBtnClicked"},
                      FrameButtonCase{"Close", "m_pBtnClose", "onCloseBtnClicked"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ClientWindowTest, SaysWhatIsMissingWhenNoModuleLoads)
{
    struct Case
    {
        const char* name;
        QString folder;
        const char* expected;
    };
    const Case cases[] = {
        {"empty folder", m_data.path(), "No AI module was found"},
        {"missing folder", m_data.filePath("nowhere"), "does not exist"},
        {"library without entry points", badPluginDir(),
         "libNoEntryPoints.so\" is not an AI module"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Vorlek::details::CLogCapture capture;
        ClientWindow window(c.folder, settingsFile());
        EXPECT_EQ(window.loadModules(), 0);
        window.show();
        EXPECT_TRUE(window.hasProblems());
        auto* area = window.findChild<QFrame*>("m_pMessageArea");
        auto* text = window.findChild<QLabel*>("m_pLabMessages");
        ASSERT_TRUE(area && text);
        EXPECT_TRUE(area->isVisible());
        EXPECT_TRUE(text->text().contains(QString::fromLatin1(c.expected)))
            << text->text().toStdString();
        EXPECT_FALSE(window.findChild<QToolButton*>("m_pBtnConfig")->isEnabled());
        EXPECT_EQ(window.currentModuleWidget(), nullptr);
        EXPECT_FALSE(capture.entries().empty());
        // The frame buttons still work without a module.
        QTest::mouseClick(window.findChild<QToolButton*>("m_pBtnClose"), Qt::LeftButton);
        EXPECT_FALSE(window.isVisible());
    }
}

// Messages quote file names and device texts; the area shows each exactly as written, one per line,
// and never reads it as markup.
TEST_F(ClientWindowTest, MessageAreaShowsQuotesAndMarkupAsWritten)
{
    const QStringList messages = {
        QStringLiteral("The device \"Gate 1\" did not answer."),
        QStringLiteral("<b>Lobby</b> & 'Hall' <br> 5 < 7"),
        QStringLiteral("Already escaped: &quot;x&quot;"),
    };
    ClientWindow window(m_data.path(), settingsFile());
    window.show();
    auto* text = window.findChild<QLabel*>("m_pLabMessages");
    ASSERT_TRUE(text);
    for (const QString& message : messages)
        window.addMessage(ClientMessage::Severity::Warning, message);
    EXPECT_EQ(text->textFormat(), Qt::PlainText);
    EXPECT_EQ(text->text().split(QLatin1Char('\n')), messages);
    EXPECT_TRUE(window.findChild<QFrame*>("m_pMessageArea")->isVisible());
}

// Ctrl+Q closes the window, also while a modal dialog of a module runs its own event loop (a
// shortcut of the window would be blocked then); the close tells the client to quit.
TEST_F(ClientWindowTest, CtrlQClosesTheWindowEvenFromAModalDialog)
{
    for (const bool fromDialog : {false, true}) {
        SCOPED_TRACE(fromDialog ? "from a modal dialog" : "from the window");
        ClientWindow window(testPluginDir(), settingsFile());
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QSignalSpy closed(&window, &ClientWindow::windowClosed);
        if (fromDialog) {
            QDialog dialog(&window);
            dialog.setModal(true);
            bool visibleAfter = true;
            QTimer::singleShot(100, &dialog, [&] {
                QTest::keyClick(&dialog, Qt::Key_Q, Qt::ControlModifier);
                visibleAfter = window.isVisible();
                dialog.reject(); // what quitting does to the running dialog in the client
            });
            dialog.exec();
            EXPECT_FALSE(visibleAfter);
        } else {
            QTest::keyClick(&window, Qt::Key_Q, Qt::ControlModifier);
        }
        EXPECT_FALSE(window.isVisible());
        EXPECT_EQ(closed.count(), 1);
    }
}

TEST_F(ClientWindowTest, KeepsSizeAndPositionBetweenRuns)
{
    {
        ClientWindow window(testPluginDir(), settingsFile());
        window.loadModules();
        window.restoreWindowState();
        window.show();
        window.setGeometry(110, 120, 900, 610);
        QTest::mouseClick(window.findChild<QToolButton*>("m_pBtnClose"), Qt::LeftButton);
    }
    ASSERT_TRUE(QFile::exists(settingsFile()));
    ClientWindow again(testPluginDir(), settingsFile());
    again.loadModules();
    again.restoreWindowState();
    again.show();
    EXPECT_EQ(again.geometry(), QRect(110, 120, 900, 610));

    // Without a settings file the window picks a default size instead of a tiny one.
    ClientWindow fresh(testPluginDir(), m_data.filePath("other.ini"));
    fresh.restoreWindowState();
    EXPECT_GE(fresh.width(), 640);
    EXPECT_GE(fresh.height(), 480);
}

TEST_F(ClientWindowTest, AutoSetupHookFinishesOnceWhateverTheHookDoes)
{
    struct Case
    {
        const char* name;
        bool installHook;
        std::function<void(ClientWindow&, ClientWindow::AutoSetupDone)> hook;
        bool expectOk;
        const char* expectedMessage;
    };
    const Case cases[] = {
        {"no hook", false, {}, false, "not available"},
        {"finishes later", true,
         [](ClientWindow& w, ClientWindow::AutoSetupDone done) {
             EXPECT_NE(w.currentModuleWidget(), nullptr);
             QTimer::singleShot(50, &w, [done] { done(true, {}); });
         },
         true, nullptr},
        {"reports failure twice", true,
         [](ClientWindow&, ClientWindow::AutoSetupDone done) {
             done(false, QStringLiteral("The device did not answer."));
             done(true, {});
         },
         false, "The device did not answer."},
        {"never answers", true, [](ClientWindow&, ClientWindow::AutoSetupDone) {}, false,
         "did not finish in time"},
    };
    constexpr int kTimeOutMs = 300;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClientWindow window(testPluginDir(), settingsFile());
        ASSERT_EQ(window.loadModules(), 1);
        if (c.installHook)
            window.setAutoSetupHook(c.hook);
        EXPECT_EQ(window.hasAutoSetupHook(), c.installHook);
        int calls = 0;
        bool ok = !c.expectOk;
        window.runAutoSetup(
            [&](bool result, const QString&) {
                ++calls;
                ok = result;
            },
            kTimeOutMs);
        EXPECT_TRUE(QTest::qWaitFor([&] { return calls > 0; }, 10000));
        // Not a second time, also not when the time-out comes after the answer.
        EXPECT_FALSE(QTest::qWaitFor([&] { return calls > 1; }, 2 * kTimeOutMs));
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(ok, c.expectOk);
        EXPECT_EQ(window.hasProblems(), !c.expectOk);
        if (c.expectedMessage) {
            ASSERT_FALSE(window.messages().empty());
            EXPECT_TRUE(window.messages().back().text.contains(c.expectedMessage))
                << window.messages().back().text.toStdString();
        }
    }
}

// The dialog runs on the GUI thread, hides the input, names the device in its title and offers
// OK only once a password is typed; "remember" comes back only when the keyring box was ticked.
TEST(PasswordPrompt, AsksOnTheGuiThreadWithHiddenInput)
{
    struct Case
    {
        const char* name;
        bool accept;
        bool keyring;  // a keyring is available: the box is shown
        bool remember; // and ticked
        std::optional<std::string> expected;
    };
    const Case cases[] = {{"typed and accepted", true, false, false, std::string("tiger-7")},
                          {"typed, remembered", true, true, true, std::string("tiger-7")},
                          {"cancelled", false, true, false, std::nullopt}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Drumvel::PasswordQuestion question;
        question.device.guid = "g-1";
        question.device.name = "Lobby camera server";
        question.device.user = "operator";
        question.device.baseUrl = "http://127.0.0.1:9";
        question.keyringAvailable = c.keyring;

        // The dialog runs its own event loop, so it is answered from a timer inside that loop.
        bool seen = false;
        bool onGuiThread = false;
        bool hidden = false;
        bool named = false;
        bool okWhileEmpty = true;
        bool boxShown = false;
        QTimer answerer;
        answerer.setInterval(20);
        QObject::connect(&answerer, &QTimer::timeout, [&] {
            QDialog* dialog = nullptr;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->objectName() == QLatin1String("m_pDlgDevicePassword") && w->isVisible())
                    dialog = qobject_cast<QDialog*>(w);
            if (!dialog)
                return;
            answerer.stop();
            seen = true;
            onGuiThread = dialog->thread() == QApplication::instance()->thread();
            auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("m_pEditPassword"));
            auto* box = dialog->findChild<QDialogButtonBox*>();
            auto* remember = dialog->findChild<QCheckBox*>(QStringLiteral("m_pChkRememberPassword"));
            ASSERT_TRUE(edit && box);
            hidden = edit->echoMode() == QLineEdit::Password;
            named = dialog->windowTitle().contains("Password") &&
                    dialog->windowTitle().contains("Lobby camera server");
            okWhileEmpty = box->button(QDialogButtonBox::Ok)->isEnabled();
            boxShown = remember != nullptr;
            if (c.accept) {
                QTest::keyClicks(edit, QStringLiteral("tiger-7"));
                if (remember)
                    remember->setChecked(c.remember);
                box->button(QDialogButtonBox::Ok)->click();
            } else {
                dialog->reject();
            }
        });
        answerer.start();

        const std::optional<Drumvel::PasswordAnswer> answer =
            EventDashClient::askDevicePassword(question);
        EXPECT_TRUE(seen);
        EXPECT_TRUE(onGuiThread);
        EXPECT_TRUE(hidden);
        EXPECT_TRUE(named);
        EXPECT_FALSE(okWhileEmpty) << "an empty password could be confirmed";
        EXPECT_EQ(boxShown, c.keyring);
        EXPECT_EQ(answer.has_value(), c.expected.has_value());
        if (answer && c.expected) {
            EXPECT_EQ(answer->password, *c.expected);
            EXPECT_EQ(answer->remember, c.remember);
        }
    }
}

// Asked from a worker, it refuses at once with a log entry instead of waiting for a dialog.
TEST(PasswordPrompt, RefusesToAskFromAWorker)
{
    Drumvel::PasswordQuestion question;
    question.device.guid = "g-2";
    question.device.name = "Yard";
    Vorlek::details::CLogCapture log;
    std::atomic<bool> done{false};
    std::optional<Drumvel::PasswordAnswer> answer = Drumvel::PasswordAnswer{"unchanged", false};
    std::thread worker([&] {
        answer = EventDashClient::askDevicePassword(question);
        done = true;
    });
    const bool finished = QTest::qWaitFor([&] { return done.load(); }, 30000);
    if (!finished) {
        worker.detach(); // blocked on a dialog; the test has failed
        FAIL() << "the worker waits for a password dialog";
    }
    worker.join();
    EXPECT_FALSE(answer.has_value());
    EXPECT_TRUE(log.contains("check failed"));
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->objectName() == QLatin1String("m_pDlgDevicePassword") && w->isVisible());
}
