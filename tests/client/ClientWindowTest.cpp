// The client window on the offscreen platform: module bar, frame buttons, messages, geometry,
// auto-setup, password.
#include "ClientTestSupport.h"

#include "ClientSettingsDialog.h"
#include "ClientWindow.h"
#include "Drumvel/DeviceRegistry.h"
#include "Kestova/UserDataPath.h"
#include "Vorlek/Singleton.h"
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
#include <QComboBox>
#include <QPushButton>
#include <QMouseEvent>
#include <QScreen>
#include <QSettings>

#include <atomic>
#include <thread>

using namespace ClientTest;
using EventDashClient::ClientMessage;
using EventDashClient::ClientWindow;

namespace {

// Runs the client window and the password prompt as real widgets, finds their parts by object name
// and drives them with mouse and key events. Window tests share a fixture with a temporary folder
// of its own for each test, so saved settings do not leak from one to the next. Most build a
// window from a plugin folder and a settings file, load the modules and show it. A modal dialog
// blocks its caller, so a timer is started beforehand and answers from inside the dialog's event
// loop. rectText() prints a rectangle for failure messages, such as "50,40 700x500".
std::string rectText(const QRect& r)
{
    return QStringLiteral("%1,%2 %3x%4")
        .arg(r.x())
        .arg(r.y())
        .arg(r.width())
        .arg(r.height())
        .toStdString();
}

// The test module's widget lists the slots called on it in its "calls" property, in order. A null
// widget gives an empty list, which looks the same as a module that was not called.
QStringList callsOf(const QWidget* widget)
{
    return widget ? widget->property("calls").toStringList() : QStringList();
}

// googletest makes a new fixture object for each test, so every test starts with an empty folder,
// which is deleted with the object.
class ClientWindowTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_data.isValid()); }
    // The file does not exist until something is stored in it. Windows of one test that are given
    // this path share their saved state.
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
    // The button found by its name and the one found by its index must be the same object.
    EXPECT_EQ(button, window.moduleButton(0));
    EXPECT_EQ(button->text(), QStringLiteral("Test Module"));
    EXPECT_FALSE(button->icon().isNull());
    // The first module is selected without a click, and its widget is the page on top of the
    // stack.
    EXPECT_TRUE(button->isChecked());
    EXPECT_TRUE(button->isVisible());

    auto* stack = window.findChild<QStackedWidget*>("m_pModuleStack");
    ASSERT_NE(stack, nullptr);
    EXPECT_EQ(stack->currentWidget(), window.currentModuleWidget());
    EXPECT_EQ(window.currentModuleWidget()->objectName(), QStringLiteral("TestAIWidget"));
    EXPECT_FALSE(window.hasProblems());
    // A child is visible only while its window is, so this check has meaning because the window
    // was shown above.
    EXPECT_FALSE(window.findChild<QFrame*>("m_pMessageArea")->isVisible());
}

// A title bar button and the module slot it must reach. The slot name is compared as text with the
// module's list, so its spelling has to match the module's.
struct FrameButtonCase
{
    const char* name;
    const char* button;
    const char* slot;
};

// Without this googletest would print the case as raw bytes.
void PrintTo(const FrameButtonCase& c, std::ostream* os)
{
    *os << c.name;
}

// Adds the parameter to the window fixture, so each case also gets its own settings folder.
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
    // A QPointer turns null if the widget is deleted, so reading the calls after the click cannot
    // touch a dead module.
    QPointer<QWidget> module = window.currentModuleWidget();
    ASSERT_TRUE(callsOf(module).isEmpty());

    auto* button = window.findChild<QToolButton*>(c.button);
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);

    const QStringList calls = callsOf(module);
    // front() below needs at least one entry, hence ASSERT and not EXPECT.
    ASSERT_FALSE(calls.isEmpty());
    EXPECT_EQ(calls.front(), QString::fromLatin1(c.slot));
    // The slot must be reached exactly once; a button connected twice would show up here.
    EXPECT_EQ(calls.count(QString::fromLatin1(c.slot)), 1);
    if (QByteArray(c.button) == "m_pBtnClose") {
        // Told first, then the window closes and the module may keep its state.
        EXPECT_FALSE(window.isVisible());
        EXPECT_EQ(calls, QStringList({"onCloseBtnClicked", "saveState"}));
    } else {
        // Buttons other than Close cause this one call and nothing else, so minimising must not
        // save the state.
        EXPECT_EQ(calls.size(), 1);
    }
    if (QByteArray(c.button) == "m_pBtnMinimum") {
        EXPECT_TRUE(window.windowState() & Qt::WindowMinimized);
    }
}

// The lambda turns the case name into the last part of the test's name, as in
// ClientWindow/FrameButtons.ReachTheCurrentModulesSlot/Minimise. googletest accepts letters,
// digits and underscores there, so a name with spaces would not do.
INSTANTIATE_TEST_SUITE_P(
    ClientWindow, FrameButtons,
    ::testing::Values(FrameButtonCase{"Minimise", "m_pBtnMinimum", "onMinmumBtnClicked"},
                      FrameButtonCase{"Close", "m_pBtnClose", "onCloseBtnClicked"}),
    [](const auto& info) { return std::string(info.param.name); });

// The title bar's gear is the client's: its own settings (language, devices), not the module's
// (the module has a gear of its own). The language chosen is kept for the next start.
TEST_F(ClientWindowTest, GearOpensTheClientsOwnSettings)
{
    ClientWindow window(testPluginDir(), settingsFile());
    ASSERT_EQ(window.loadModules(), 1);
    window.show();
    QPointer<QWidget> module = window.currentModuleWidget();
    bool sawDialog = false;
    bool sawDevices = false;
    // Started before the click, because mouseClick() below does not return until the settings
    // dialog closes. The timer fires once the dialog's own event loop runs.
    QTimer::singleShot(0, [&] {
        auto* dialog =
            qobject_cast<EventDashClient::ClientSettingsDialog*>(QApplication::activeModalWidget());
        // With no settings dialog in front sawDialog stays false, and the check after the click
        // reports it.
        if (!dialog)
            return;
        sawDialog = true;
        sawDevices = dialog->findChild<QPushButton*>("m_pBtnDevices") != nullptr;
        // The language is picked by its code and not by the text shown, so the wording of the list
        // does not matter. An unknown code would give index -1 and select nothing.
        dialog->languageBox()->setCurrentIndex(dialog->languageBox()->findData("de"));
        dialog->accept();
    });
    QTest::mouseClick(window.findChild<QToolButton*>("m_pBtnConfig"), Qt::LeftButton);
    EXPECT_TRUE(sawDialog);
    EXPECT_TRUE(sawDevices);
    EXPECT_TRUE(callsOf(module).isEmpty()) << "the module's setup did not open";
    // The choice is read back from the settings file, not from the dialog, so this proves that it
    // was stored.
    EXPECT_EQ(EventDashClient::storedLanguage(settingsFile()), QStringLiteral("de"));
    // Without a module the gear still works.
    ClientWindow empty(m_data.filePath("none"), m_data.filePath("other.ini"));
    empty.loadModules();
    EXPECT_TRUE(empty.findChild<QToolButton*>("m_pBtnConfig")->isEnabled());
}

TEST_F(ClientWindowTest, SaysWhatIsMissingWhenNoModuleLoads)
{
    // A folder without a usable module and a piece of the message that must explain why. Each
    // cause has wording of its own.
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
        // Created before the window, so that it catches what loadModules() logs; the problem must
        // reach the log as well as the message area.
        Vorlek::details::CLogCapture capture;
        ClientWindow window(c.folder, settingsFile());
        EXPECT_EQ(window.loadModules(), 0);
        window.show();
        EXPECT_TRUE(window.hasProblems());
        auto* area = window.findChild<QFrame*>("m_pMessageArea");
        auto* text = window.findChild<QLabel*>("m_pLabMessages");
        ASSERT_TRUE(area && text);
        EXPECT_TRUE(area->isVisible());
        // Just a fragment is compared, since the full message may also quote a path that differs
        // from run to run.
        EXPECT_TRUE(text->text().contains(QString::fromLatin1(c.expected)))
            << text->text().toStdString();
        // With nothing loaded there is no current widget, so code that uses it must expect null.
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
    // The three texts hold quotes, tags and a ready-made entity. "&quot;" must stay those six
    // characters: neither decoded nor escaped a second time.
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
    // Left to detect the format itself, a QLabel could take the "<b>" text for rich text and hide
    // the tags.
    EXPECT_EQ(text->textFormat(), Qt::PlainText);
    // Splitting at the line ends must give back the same list, so messages keep their order and
    // get no prefix, and a message must not hold a line break of its own.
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
        // The spy has to exist before the key is pressed, as it does not see earlier signals.
        QSignalSpy closed(&window, &ClientWindow::windowClosed);
        if (fromDialog) {
            // The dialog is a child of the window but lives on the stack. Declared after the
            // window, it is destroyed first and takes itself off the window's list of children, so
            // it is not deleted twice.
            QDialog dialog(&window);
            dialog.setModal(true);
            bool visibleAfter = true;
            // exec() below blocks, so the key is sent by a timer that fires inside the dialog's
            // loop. The dialog is its context object, which cancels the call if the dialog is
            // gone.
            QTimer::singleShot(100, &dialog, [&] {
                QTest::keyClick(&dialog, Qt::Key_Q, Qt::ControlModifier);
                // Noted right after the key press and before the dialog ends, which shows that the
                // window closed while the dialog was still running.
                visibleAfter = window.isVisible();
                dialog.reject(); // what quitting does to the running dialog in the client
            });
            dialog.exec();
            EXPECT_FALSE(visibleAfter);
        } else {
            QTest::keyClick(&window, Qt::Key_Q, Qt::ControlModifier);
        }
        EXPECT_FALSE(window.isVisible());
        // Exactly one signal on either path; a shortcut handled by both the dialog and the window
        // would make it two.
        EXPECT_EQ(closed.count(), 1);
    }
}

TEST_F(ClientWindowTest, KeepsSizeAndPositionBetweenRuns)
{
    {
        ClientWindow window(testPluginDir(), settingsFile());
        window.loadModules();
        // Nothing is stored yet, so this takes the default size. The geometry set further down
        // replaces it and is what gets saved.
        window.restoreWindowState();
        window.setMinimumSize(400, 300); // the offscreen screen is 800 x 600
        window.show();
        window.setGeometry(50, 40, 700, 500);
        // The window is closed and then destroyed at the end of the block, so its state is in the
        // file before the second window reads it.
        QTest::mouseClick(window.findChild<QToolButton*>("m_pBtnClose"), Qt::LeftButton);
    }
    ASSERT_TRUE(QFile::exists(settingsFile()));
    ClientWindow again(testPluginDir(), settingsFile());
    again.loadModules();
    again.setMinimumSize(400, 300);
    // The lower least size is set before restoring, so that it already applies when the saved size
    // comes back.
    again.restoreWindowState();
    again.show();
    EXPECT_EQ(again.geometry(), QRect(50, 40, 700, 500));
    EXPECT_FALSE(again.isMaximized());

    // Without a settings file the window picks a default size instead of a tiny one.
    ClientWindow fresh(testPluginDir(), m_data.filePath("other.ini"));
    // Nothing has written other.ini, so this window has no saved state. Lower bounds are checked
    // instead of an exact size, which leaves the default free to change.
    fresh.restoreWindowState();
    EXPECT_GE(fresh.width(), 640);
    EXPECT_GE(fresh.height(), 480);
}

// The maximise button and a double-click on the title bar switch between maximised and the size
// before; a window closed maximised starts maximised and still restores to that size.
TEST_F(ClientWindowTest, MaximisesRestoresAndStartsMaximised)
{
    // Fits a screen of 800 x 600: the right side ends at 30 + 700 = 730 and the bottom at 20 + 520
    // = 540, so restoring has no reason to move or shrink it.
    const QRect normal(30, 20, 700, 520);
    {
        ClientWindow window(testPluginDir(), settingsFile());
        window.loadModules();
        window.setMinimumSize(400, 300); // the offscreen screen is 800 x 600
        window.setGeometry(normal);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        auto* button = window.findChild<QToolButton*>("m_pBtnMaximum");
        ASSERT_NE(button, nullptr);
        // The name tells what the next click does, so it changes to "Restore" while the window is
        // maximised.
        EXPECT_EQ(button->accessibleName(), QStringLiteral("Maximise"));

        QTest::mouseClick(button, Qt::LeftButton);
        // The new state may arrive with a later event, so the test waits for it instead of reading
        // it once.
        EXPECT_TRUE(QTest::qWaitFor([&] { return window.isMaximized(); }, 5000));
        EXPECT_EQ(button->accessibleName(), QStringLiteral("Restore"));
        // A maximised window has no band for resizing along its edges; it returns with the normal
        // size.
        EXPECT_EQ(window.resizeBorder(), 0);
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !window.isMaximized(); }, 5000));
        EXPECT_TRUE(QTest::qWaitFor([&] { return window.geometry() == normal; }, 5000))
            << rectText(window.geometry());
        EXPECT_GT(window.resizeBorder(), 0);

        auto* topBar = window.findChild<QWidget*>("m_pTopBar");
        ASSERT_NE(topBar, nullptr);
        // The point lies halfway down the 40 px bar and away from the buttons. Over a button the
        // double-click would not reach the bar.
        QTest::mouseDClick(topBar, Qt::LeftButton, Qt::NoModifier, QPoint(300, 20));
        EXPECT_TRUE(QTest::qWaitFor([&] { return window.isMaximized(); }, 5000));
        // Closed while maximised, so both the state and the normal rectangle have to be saved.
        window.close();
    }
    ClientWindow again(testPluginDir(), settingsFile());
    again.loadModules();
    again.setMinimumSize(400, 300);
    again.restoreWindowState();
    again.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&again));
    EXPECT_TRUE(QTest::qWaitFor([&] { return again.isMaximized(); }, 5000));
    QTest::mouseDClick(again.findChild<QWidget*>("m_pTopBar"), Qt::LeftButton, Qt::NoModifier,
                       QPoint(300, 20));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !again.isMaximized(); }, 5000));
    // This window was never given the normal rectangle by the test, so it can have come only from
    // the settings file.
    EXPECT_TRUE(QTest::qWaitFor([&] { return again.geometry() == normal; }, 5000))
        << rectText(again.geometry());
}

// A position saved for a screen that is no longer there (or a larger one) comes back on the screen
// that is, whole.
TEST_F(ClientWindowTest, RestoresOffScreenGeometryOntoTheScreen)
{
    // The saved rectangles are derived from the actual screen, so the cases hold for any size. On
    // one of 800 x 600 the first starts at y = 499 and would reach far below the edge with its
    // height of 400.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const struct
    {
        const char* name;
        QRect saved;
    } cases[] = {
        {"below the screen", QRect(100, screen.bottom() - 100, 500, 400)},
        {"right of the screen", QRect(screen.right() + 500, 50, 500, 400)},
        {"larger than the screen", QRect(0, 0, screen.width() + 400, screen.height() + 300)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            // Written directly under the keys the window reads, so the test must follow if they
            // are renamed. The inner block matters: the QSettings destructor writes the file
            // before the window opens it.
            QSettings settings(settingsFile(), QSettings::IniFormat);
            settings.setValue("window/rect", c.saved);
            settings.setValue("window/maximized", false);
        }
        ClientWindow window(testPluginDir(), settingsFile());
        window.setMinimumSize(400, 300);
        window.restoreWindowState();
        EXPECT_TRUE(screen.contains(window.geometry()))
            << window.geometry().x() << "," << window.geometry().y() << " "
            << window.geometry().width() << "x" << window.geometry().height();
        // The size shrinks only where it exceeds the screen: on 800 x 600 a saved 1200 x 900
        // becomes 800 x 600, while 500 x 400 is moved and keeps its size.
        EXPECT_EQ(window.size(), c.saved.size().boundedTo(screen.size()));
    }
}

// The band along the edges resizes the frameless window (here by hand: the offscreen desktop
// resizes nothing itself), never below the least size; inside the band nothing happens.
TEST_F(ClientWindowTest, EdgesAndCornersResizeTheWindow)
{
    ClientWindow window(testPluginDir(), settingsFile());
    window.loadModules();
    window.setMinimumSize(400, 300); // the offscreen screen is 800 x 600
    const QRect start(100, 80, 600, 400);
    window.setGeometry(start);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto* central = window.findChild<QWidget*>("m_pCentralWidget");
    ASSERT_NE(central, nullptr);
    const int w = start.width();
    const int h = start.height();
    // Where to press, in window coordinates, how far to drag, and the rectangle that must result.
    // adjusted() shifts the left, top, right and bottom sides in that order: dragging the left
    // edge by 40 gives 140,80 560x400, and the right side stays put. The last row drags 2000 px
    // inwards and must stop at 400 x 300 with the top left corner unmoved.
    const struct
    {
        const char* name;
        QPoint grab;
        QPoint by;
        QRect expected;
    } cases[] = {
        {"right edge", {w - 2, h / 2}, {-60, 0}, start.adjusted(0, 0, -60, 0)},
        {"left edge", {1, h / 2}, {40, 0}, start.adjusted(40, 0, 0, 0)},
        {"bottom edge", {w / 2, h - 2}, {0, 30}, start.adjusted(0, 0, 0, 30)},
        {"top edge", {w / 2, 1}, {0, -20}, start.adjusted(0, -20, 0, 0)},
        {"top-left corner", {2, 2}, {10, 15}, start.adjusted(10, 15, 0, 0)},
        {"bottom-right corner", {w - 2, h - 2}, {25, 35}, start.adjusted(0, 0, 25, 35)},
        {"not below the least size",
         {w - 2, h - 2},
         {-2000, -2000},
         QRect(start.topLeft(), window.minimumSize())},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the same rectangle; without this the cases would add up.
        window.setGeometry(start);
        EXPECT_TRUE(QTest::qWaitFor([&] { return window.geometry() == start; }, 5000))
            << rectText(window.geometry());
        // The mouse events go to the central widget, so the point is converted from window to
        // widget coordinates.
        const QPoint grab = central->mapFrom(&window, c.grab);
        QTest::mousePress(central, Qt::LeftButton, Qt::NoModifier, grab);
        // A drag is a move during which no button changes but the left one is held, hence NoButton
        // followed by LeftButton. The global position is worked out while the window still stands
        // at its start.
        QMouseEvent move(QEvent::MouseMove, grab + c.by, central->mapToGlobal(grab + c.by),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(central, &move);
        QTest::mouseRelease(central, Qt::LeftButton, Qt::NoModifier, grab + c.by);
        EXPECT_TRUE(QTest::qWaitFor([&] { return window.geometry() == c.expected; }, 5000))
            << rectText(window.geometry());
    }
    // In the middle there is no edge to grab, at x = 0 there is one, and the last pixel of the
    // corner (width - 1, height - 1) belongs to two at once.
    EXPECT_FALSE(window.edgesAt(QPoint(window.width() / 2, window.height() / 2)));
    EXPECT_EQ(window.edgesAt(QPoint(0, window.height() / 2)), Qt::LeftEdge);
    EXPECT_EQ(window.edgesAt(QPoint(window.width() - 1, window.height() - 1)),
              Qt::RightEdge | Qt::BottomEdge);
}

TEST_F(ClientWindowTest, AutoSetupHookFinishesOnceWhateverTheHookDoes)
{
    // installHook says whether the hook is set at all; expectOk and expectedMessage are what must
    // come out. A null message means that success is expected to leave no problem behind.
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
             // The hook returns before the timer fires, so the callback is copied into the lambda.
             // The window is the context object, so no answer comes after its destruction.
             QTimer::singleShot(50, &w, [done] { done(true, {}); });
         },
         true, nullptr},
        {"reports failure twice", true,
         [](ClientWindow&, ClientWindow::AutoSetupDone done) {
             // The first answer counts: the success reported right after it must neither change
             // the result nor reach the caller.
             done(false, QStringLiteral("The device did not answer."));
             done(true, {});
         },
         false, "The device did not answer."},
        {"never answers", true, [](ClientWindow&, ClientWindow::AutoSetupDone) {}, false,
         "did not finish in time"},
    };
    // Long enough for the hook that answers after 50 ms and short enough to wait out for the one
    // that gives no answer.
    constexpr int kTimeOutMs = 300;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClientWindow window(testPluginDir(), settingsFile());
        ASSERT_EQ(window.loadModules(), 1);
        if (c.installHook)
            window.setAutoSetupHook(c.hook);
        EXPECT_EQ(window.hasAutoSetupHook(), c.installHook);
        int calls = 0;
        // Starts as the opposite of what is expected, so the check cannot pass unless the callback
        // really set it.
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
        // By now another 600 ms have passed, twice the time-out, so a late time-out would have
        // been counted.
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(ok, c.expectOk);
        // A failure is also shown to the user as a message in the window, whereas a success adds
        // none.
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
        // What the caller must get back; no value at all stands for a cancelled dialog, which
        // differs from an empty password.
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
        // Decides whether the dialog has the "remember" box; without a keyring the box is missing,
        // not just disabled.
        question.keyringAvailable = c.keyring;

        // The dialog runs its own event loop, so it is answered from a timer inside that loop.
        bool seen = false;
        bool onGuiThread = false;
        bool hidden = false;
        bool named = false;
        // Starts as true while the other flags start as false: each begins with the wrong answer,
        // so a dialog that is never found fails the checks.
        bool okWhileEmpty = true;
        bool boxShown = false;
        // Looks every 20 ms until the dialog is visible, since the moment it opens is not known in
        // advance.
        QTimer answerer;
        answerer.setInterval(20);
        QObject::connect(&answerer, &QTimer::timeout, [&] {
            QDialog* dialog = nullptr;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->objectName() == QLatin1String("m_pDlgDevicePassword") && w->isVisible())
                    dialog = qobject_cast<QDialog*>(w);
            if (!dialog)
                return;
            // Stopped before anything is typed, so that a further tick cannot answer the same
            // dialog again.
            answerer.stop();
            seen = true;
            onGuiThread = dialog->thread() == QApplication::instance()->thread();
            auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("m_pEditPassword"));
            auto* box = dialog->findChild<QDialogButtonBox*>();
            // Null when no keyring is available; this is what boxShown records.
            auto* remember =
                dialog->findChild<QCheckBox*>(QStringLiteral("m_pChkRememberPassword"));
            ASSERT_TRUE(edit && box);
            hidden = edit->echoMode() == QLineEdit::Password;
            named = dialog->windowTitle().contains("Password") &&
                    dialog->windowTitle().contains("Lobby camera server");
            // Read before the password is typed, while the field is still empty.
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

        // Blocks until the timer has answered the dialog, so the flags have their final values
        // when the checks below run.
        const std::optional<Drumvel::PasswordAnswer> answer =
            EventDashClient::askDevicePassword(question);
        EXPECT_TRUE(seen);
        EXPECT_TRUE(onGuiThread);
        EXPECT_TRUE(hidden);
        EXPECT_TRUE(named);
        EXPECT_FALSE(okWhileEmpty) << "an empty password could be confirmed";
        EXPECT_EQ(boxShown, c.keyring);
        EXPECT_EQ(answer.has_value(), c.expected.has_value());
        // Both must hold a value before either is read; a cancelled dialog has nothing more to
        // compare.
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
    // Filled with a value first, so that an empty result can only come from the call itself.
    std::optional<Drumvel::PasswordAnswer> answer = Drumvel::PasswordAnswer{"unchanged", false};
    std::thread worker([&] {
        answer = EventDashClient::askDevicePassword(question);
        done = true;
    });
    // Waiting this way keeps the GUI thread's events running, so a dialog wrongly opened from the
    // worker would show up as a time-out instead of blocking the whole test.
    const bool finished = QTest::qWaitFor([&] { return done.load(); }, 30000);
    if (!finished) {
        // A std::thread that is still joinable when it is destroyed ends the program, so it is let
        // go before the test returns.
        worker.detach(); // blocked on a dialog; the test has failed
        FAIL() << "the worker waits for a password dialog";
    }
    // The answer is read after the join, which guarantees that the worker's write is complete and
    // visible here.
    worker.join();
    EXPECT_FALSE(answer.has_value());
    EXPECT_TRUE(log.contains("check failed"));
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->objectName() == QLatin1String("m_pDlgDevicePassword") && w->isVisible());
}

// The window's title names what the module shows (its widget's title: the dashboard's device).
TEST_F(ClientWindowTest, TitleNamesWhatTheModuleShows)
{
    ClientWindow window(testPluginDir(), settingsFile());
    ASSERT_EQ(window.loadModules(), 1);
    auto* title = window.findChild<QLabel*>("m_pLabTitle");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Event Dashboard"));
    // Changing the title of the module's widget is enough; the window follows by itself, and the
    // label in its title bar with it.
    window.moduleWidget(0)->setWindowTitle(QStringLiteral("Lobby analyser"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Event Dashboard — Lobby analyser"));
    EXPECT_EQ(title->text(), window.windowTitle());
    // An empty title takes the dash away too, leaving the plain name of the client.
    window.moduleWidget(0)->setWindowTitle(QString());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Event Dashboard"));
}

// The Devices button opens the devices dialog, also when no module could be loaded.
TEST_F(ClientWindowTest, DevicesButtonOpensTheDevicesDialog)
{
    // The registry of this test's own folder (an empty one), never the user's.
    Vorlek::CSingleton<Kestova::CUserDataPath>::Instance().setDataRoot(
        m_data.path().toStdString());
    // Read after the data root was set, so the list comes from this test's folder. It must be
    // empty, otherwise the test would be working on other data.
    ASSERT_TRUE(Drumvel::CDeviceRegistry::Instance().list().empty());
    ClientWindow window(m_data.path(), settingsFile());
    EXPECT_EQ(window.loadModules(), 0);
    window.show();
    auto* devices = window.findChild<QToolButton*>("m_pBtnDevices");
    ASSERT_NE(devices, nullptr);
    EXPECT_TRUE(devices->isEnabled());
    QStringList opened;
    QTimer closer;
    // Closes whatever modal dialog is in front and notes its name. The timer repeats, because the
    // dialog may not be open yet at the first tick.
    QObject::connect(&closer, &QTimer::timeout, [&opened] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            opened << modal->objectName();
            static_cast<QDialog*>(modal)->reject();
        }
    });
    closer.start(20);
    // Returns only after the timer has closed the dialog, so the names are complete when they are
    // checked.
    devices->click();
    closer.stop();
    ASSERT_FALSE(opened.isEmpty());
    EXPECT_EQ(opened.last(), QStringLiteral("m_pDlgDevices"));
}
