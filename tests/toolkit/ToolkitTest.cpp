// Widget tests of TarnelGUIToolkit: waiting dialog and wait watcher, singletons, table, tree combo
// box, files.
#include "TarnelGUIToolkit/TarnelGUIToolkit.h"

#include "resources/EventDashResources.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPointer>
#include <QPushButton>
#include <QtConcurrent/QtConcurrentRun>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

#include <atomic>

using namespace TarnelGUIToolkit;

namespace {

// Searches all widgets of the application, so a hidden or parentless dialog is found as well. An
// empty list therefore means that each dialog has been destroyed, not merely closed. The pointers
// are good only until the event loop runs again, so callers fetch a new list each time.
QList<CChaseDialog*> chaseDialogs()
{
    QList<CChaseDialog*> list;
    for (QWidget* w : QApplication::allWidgets()) {
        if (auto* d = qobject_cast<CChaseDialog*>(w))
            list << d;
    }
    return list;
}

bool anyChaseDialogVisible()
{
    for (CChaseDialog* d : chaseDialogs()) {
        if (d->isVisible())
            return true;
    }
    return false;
}

// Ends any waiting dialog still open after `ms`, so that a hang fails the test instead of the run.
class Watchdog
{
public:
    // The countdown starts here, so build the object just before the blocking call. The timeout is
    // delivered by the nested event loop that the waiting dialog runs; a test thread blocked
    // without an event loop would not be helped.
    explicit Watchdog(int ms = 15000)
    {
        m_timer.setSingleShot(true);
        // The lambda holds `this`, but the connection ends with m_timer, a member, so it cannot
        // run after the watchdog is gone.
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            for (CChaseDialog* d : chaseDialogs()) {
                if (d->isVisible()) {
                    // Set only if a dialog was really open at the timeout. A late timeout with
                    // nothing to stop leaves the flag false.
                    fired = true;
                    d->OnImmediatelyStopChase();
                }
            }
        });
        m_timer.start(ms);
    }
    bool fired = false;

private:
    QTimer m_timer;
};

class CWorker : public QObject
{
public:
    // Runs on a pool thread. QtConcurrent::run keeps its own copies of the arguments, so the
    // references stay good after the caller's temporaries are gone.
    bool work(const int& delayMs, const QString& answer)
    {
        if (delayMs > 0)
            QThread::msleep(static_cast<unsigned long>(delayMs));
        // A plain pointer written by the pool thread. The test may read it only after the future
        // has finished, which is what orders the write before the read.
        workerThread = QThread::currentThread();
        return answer == QLatin1String("yes");
    }
    QThread* workerThread = nullptr;
};

// One row of the table below. `name` becomes part of the test's name, so it must be unique and
// made of letters, digits or underscores. `repeat` is for cases whose outcome depends on timing.
struct WaitCase
{
    const char* name;
    int delayMs;
    const char* answer;
    bool expected;
    int repeat;
};

class WaitWatcherTest : public ::testing::TestWithParam<WaitCase>
{
};

TEST_P(WaitWatcherTest, ReturnsTheTaskResultAndClosesTheDialog)
{
    const WaitCase& c = GetParam();
    QWidget window;
    window.resize(400, 300);
    window.show();
    for (int i = 0; i < c.repeat; ++i) {
        SCOPED_TRACE(i);
        // A new worker for each round, so workerThread starts as null. It must outlive the task
        // that uses it; result() below blocks until the task is done, before the worker leaves
        // scope.
        CWorker worker;
        Watchdog watchdog;
        bool seenOpen = false;
        // Only a task that takes a while leaves the dialog open long enough to look at it.
        if (c.delayMs >= 300)
            QTimer::singleShot(100, [&] { seenOpen = anyChaseDialogVisible(); });
        // The task starts before the dialog exists. With a delay of 0 it may be over before
        // execWithChase begins to wait, and the dialog must still end.
        const QFuture<bool> future =
            QtConcurrent::run(&worker, &CWorker::work, c.delayMs, QString::fromLatin1(c.answer));
        // Blocks in a nested event loop, which also serves the 100 ms probe above. The animation
        // path cannot be loaded, so a missing picture must not upset the wait. The last argument,
        // false, keeps the user from ending it.
        const bool finished = CUiSingleton<CWaitWatcher>::Instance().execWithChase(
            future, &window, QStringLiteral(":/does/not/exist.gif"), QStringLiteral("Searching"),
            false);
        EXPECT_TRUE(finished);
        EXPECT_EQ(future.result(), c.expected);
        EXPECT_FALSE(watchdog.fired) << "the dialog did not end with the task";
        EXPECT_NE(worker.workerThread, QThread::currentThread());
        // Looks for existing dialogs, not visible ones: a dialog that was only hidden, or still
        // awaits a deferred delete, fails here.
        EXPECT_TRUE(chaseDialogs().isEmpty()) << "the dialog outlived execWithChase";
        if (c.delayMs >= 300) {
            EXPECT_TRUE(seenOpen) << "no modal waiting dialog while the task ran";
        }
    }
}

// The task with no delay races with the opening of the dialog, and a lost wake-up would show only
// now and then, hence 40 rounds. In the slow cases the probe at 100 ms falls well within the 600
// or 400 ms of work.
INSTANTIATE_TEST_SUITE_P(Tasks, WaitWatcherTest,
                         ::testing::Values(WaitCase{"EndsAtOnce", 0, "yes", true, 40},
                                           WaitCase{"EndsAtOnceWithFalse", 0, "no", false, 10},
                                           WaitCase{"TakesAWhile", 600, "yes", true, 1},
                                           WaitCase{"TakesAWhileWithFalse", 400, "no", false, 1}),
                         [](const ::testing::TestParamInfo<WaitCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(ChaseDialogTest, StopBeforeExecMakesExecReturnAtOnce)
{
    CChaseDialog dialog(nullptr, QString(), QStringLiteral("Wait"), false);
    // The stop comes before any event loop runs, so the dialog has to remember it. If exec()
    // forgot it, the loop would go on until the watchdog ends it after 5000 ms.
    dialog.OnImmediatelyStopChase();
    Watchdog watchdog(5000);
    dialog.exec();
    EXPECT_FALSE(watchdog.fired);
    EXPECT_FALSE(dialog.isVisible());
}

TEST(ChaseDialogTest, StopDuringExecEndsItAndEscapeDoesNot)
{
    CChaseDialog dialog(nullptr, QStringLiteral(":/missing.gif"), QStringLiteral("Loading"), false);
    EXPECT_TRUE(dialog.usesOwnSpinner());
    EXPECT_EQ(dialog.text(), QStringLiteral("Loading"));
    // Starts as false on purpose: if Escape closed the dialog, exec() would return before the 200
    // ms timer had run and the flag would stay false.
    bool visibleAfterEscape = false;
    // Both timers are set before exec() because exec() blocks; they fire inside its loop. Escape
    // comes at 50 ms, and the look at the dialog and the real stop follow at 200 ms.
    QTimer::singleShot(50, [&] { QTest::keyClick(&dialog, Qt::Key_Escape); });
    QTimer::singleShot(200, [&] {
        visibleAfterEscape = dialog.isVisible();
        dialog.OnImmediatelyStopChase();
    });
    Watchdog watchdog(10000);
    dialog.exec();
    EXPECT_FALSE(watchdog.fired);
    EXPECT_TRUE(visibleAfterEscape) << "Escape ended a wait the caller controls";
    EXPECT_FALSE(dialog.isVisible());
    // Checked after exec() has returned, so being modal must be a lasting property of the dialog
    // and not just a state during the call.
    EXPECT_TRUE(dialog.isModal());
    EXPECT_TRUE(dialog.windowFlags() & Qt::FramelessWindowHint);
}

// A wait the user may end: the Cancel button, Escape and closing the window each end it at once,
// although the task goes on; execWithChase then says the task has not finished.
struct CancelCase
{
    const char* name;
    int how; // 0 Cancel button, 1 Escape, 2 close()
};

class ChaseCancelTest : public ::testing::TestWithParam<CancelCase>
{
};

TEST_P(ChaseCancelTest, EndsTheWaitWhileTheTaskRuns)
{
    QWidget window;
    window.resize(400, 300);
    window.show();
    // Shared by the GUI thread and the pool thread, hence atomic. The task holds a reference to
    // it, so the test must not return before the task has ended.
    std::atomic<bool> release{false};
    // This task cannot end by itself, so a wait that ends before `release` is set was ended by the
    // click, the key or the close. Its int result also shows that execWithChase is not tied to
    // QFuture<bool>.
    QFuture<int> future = QtConcurrent::run([&release] {
        while (!release.load())
            QThread::msleep(10);
        return 7;
    });
    // execWithChase stores its dialog here while it blocks, which lets the timer below reach it.
    // QPointer turns null when the dialog is destroyed.
    QPointer<CChaseDialog> shown;
    bool hadButton = false;
    QTimer::singleShot(100, [&] {
        // ASSERT leaves only this lambda, not the test. The dialog then stays open until the
        // watchdog stops it, and the test still gets to release its task.
        ASSERT_TRUE(shown);
        // Read before the action, since the dialog may be gone after it.
        hadButton = shown->cancelButton() && shown->cancelButton()->isVisible();
        switch (GetParam().how) {
        case 0:
            if (shown->cancelButton())
                QTest::mouseClick(shown->cancelButton(), Qt::LeftButton);
            break;
        case 1:
            QTest::keyClick(shown.data(), Qt::Key_Escape);
            break;
        default:
            shown->close();
        }
    });
    Watchdog watchdog(10000);
    QElapsedTimer clock;
    clock.start();
    const bool finished = CUiSingleton<CWaitWatcher>::Instance().execWithChase(
        future, &window, QString(), QStringLiteral("Searching"), true, &shown);
    EXPECT_FALSE(watchdog.fired) << "the user could not end the wait";
    EXPECT_FALSE(finished);
    // The limit lies below the watchdog's 10000 ms, so a wait that ended slowly fails even if the
    // watchdog did not have to step in.
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_TRUE(hadButton);
    EXPECT_FALSE(future.isFinished()) << "the wait ended only when the task did";
    EXPECT_TRUE(chaseDialogs().isEmpty());
    // Must come after the checks above: once released, the task could finish and isFinished()
    // would no longer tell who ended the wait.
    release = true;
    future.waitForFinished(); // the test's own task reads `release`
}

INSTANTIATE_TEST_SUITE_P(Ways, ChaseCancelTest,
                         ::testing::Values(CancelCase{"CancelButton", 0}, CancelCase{"Escape", 1},
                                           CancelCase{"Close", 2}),
                         [](const ::testing::TestParamInfo<CancelCase>& info) {
                             return std::string(info.param.name);
                         });

// Without a compositing manager nothing else paints a frameless window: its own panel must cover
// every pixel, in the palette's window colour.
TEST(ChaseDialogTest, PaintsAnOpaquePanel)
{
    CChaseDialog dialog(nullptr, QString(), QStringLiteral("Searching"), true);
    QPalette palette = dialog.palette();
    // An unusual colour, so that a match below can only come from the palette and not from a
    // default grey.
    palette.setColor(QPalette::Window, QColor(10, 200, 30));
    dialog.setPalette(palette);
    // The dialog is not shown in this test, so it has to be given its size by hand before the
    // image is made to fit it.
    dialog.adjustSize();
    QImage image(dialog.size(), QImage::Format_ARGB32);
    // Pixels the dialog does not paint keep alpha 0 and can be counted afterwards.
    image.fill(Qt::transparent);
    dialog.render(&image, QPoint(), QRegion(),
                  QWidget::DrawWindowBackground | QWidget::DrawChildren);
    // Counts partly transparent pixels as well, for example one with alpha 128, and gives one
    // number instead of a failure for each pixel.
    int transparent = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            transparent += qAlpha(image.pixel(x, y)) != 255;
    EXPECT_EQ(transparent, 0);
    // A QColor made from a pixel value ignores its alpha, so this compares the colour alone; the
    // count above covers opacity. Row 3 is close to the top edge, at half the width.
    EXPECT_EQ(QColor(image.pixel(image.width() / 2, 3)), QColor(10, 200, 30));
}

TEST(ChaseDialogTest, ReadableAnimationIsPlayed)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A 1x1 GIF.
    const QByteArray gif =
        QByteArray::fromBase64("R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7");
    QFile f(dir.filePath("Loading.gif"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(gif);
    // Closing writes out the buffered bytes; the dialog opens the file by name and must find it
    // complete.
    f.close();
    CChaseDialog dialog(nullptr, f.fileName(), QString(), false);
    EXPECT_FALSE(dialog.usesOwnSpinner());
}

TEST(ChaseDialogTest, TheClientsLoadingAnimationIsPlayed)
{
    // Comes first because the path below points into a Qt resource, which can be opened only once
    // it is registered.
    ASSERT_TRUE(EventDashResources::ensureRegistered());
    CChaseDialog dialog(nullptr, QString::fromLatin1(EventDashResources::kLoadingGif), "Search",
                        false);
    EXPECT_FALSE(dialog.usesOwnSpinner()) << "the resource animation did not load";
}

// A small class to try the singleton with. `serial` numbers the objects in the order they are
// made, because a new object may get the address of a deleted one and pointers alone could not
// tell them apart.
class CManaged : public QObject, public CObjectSingleton<CManaged>
{
public:
    explicit CManaged(QObject* parent) : QObject(parent), serial(++s_made) {}
    int serial;
    static inline int s_made = 0;
};

TEST(ObjectSingletonTest, LivesWithItsOwnerAndIsRemadeForTheNext)
{
    auto* owner = new QObject;
    CManaged* first = CManaged::createInstance(owner);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->parent(), owner);
    EXPECT_EQ(CManaged::getInstance(), first);

    // Declared after the first object is made and used twice: first as an owner that must be
    // ignored, later as the real owner of the second object, which it deletes at the end of the
    // test.
    QObject other;
    EXPECT_EQ(CManaged::createInstance(&other), first) << "a live instance must be reused";
    EXPECT_EQ(first->parent(), owner) << "reuse must keep the first owner";

    // Copied now, because `first` dangles once its owner is deleted.
    const int firstSerial = first->serial;
    // Deletes the singleton as a child of its owner. getInstance() must then give null and not the
    // old address.
    delete owner;
    EXPECT_EQ(CManaged::getInstance(), nullptr);

    CManaged* second = CManaged::createInstance(&other);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second->serial, firstSerial);
    EXPECT_EQ(second->parent(), &other);
    EXPECT_EQ(CManaged::getInstance(), second);
}

TEST(UiSingletonTest, GivesOneObjectPerType)
{
    EXPECT_EQ(&CUiSingleton<CWaitWatcher>::Instance(), &CUiSingleton<CWaitWatcher>::Instance());
}

TEST(ParentWindowTest, FindsTheWindowOfTheNearestWidget)
{
    QWidget window;
    auto* inner = new QWidget(&window);
    auto* leaf = new QWidget(inner);
    // A plain QObject, so the search has to climb through its parent to a widget. It is declared
    // after `window` so that it is destroyed first; otherwise the window would delete this stack
    // object along with its children.
    QObject helper(leaf);
    EXPECT_EQ(GetParentWindow(leaf), &window);
    EXPECT_EQ(GetParentWindow(&helper), &window);
    QObject loose;
    // No widget among its parents, so the active window is the answer. The check also holds when
    // there is none and both sides are null.
    EXPECT_EQ(GetParentWindow(&loose), QApplication::activeWindow());
}

// Reads the display text as a view would. An invalid index also gives an empty string, so an empty
// result alone does not prove that the cell exists.
QString cell(const QAbstractItemModel* m, int row, int column)
{
    return m->index(row, column).data().toString();
}

TEST(TableWidgetTest, RowsAndCellsReadBackThroughTheModel)
{
    CTableWidget table;
    table.SetHeaderLabels({"Task", "Events", "Most frequent"});
    QAbstractItemModel* m = table.model();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->columnCount(), 3);
    EXPECT_EQ(m->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Events"));
    EXPECT_FALSE(table.rootIsDecorated());
    // With equal row heights the tree view need not measure each row, which matters for the table
    // of 100000 rows below.
    EXPECT_TRUE(table.uniformRowHeights());

    // The return value is the index of the new row, which callers pass on to SetText.
    EXPECT_EQ(table.AddBottomLevelItem(), 0);
    EXPECT_EQ(table.AddBottomLevelItem(), 1);
    EXPECT_EQ(table.AddBottomLevelItem(), 2);
    EXPECT_TRUE(table.SetText(0, 0, "North gate"));
    EXPECT_TRUE(table.SetText(0, 1, "12"));
    EXPECT_TRUE(table.SetText(2, 2, "loitering"));
    EXPECT_TRUE(table.SetText(0, 1, "13")); // overwrite

    EXPECT_EQ(m->rowCount(), 3);
    EXPECT_EQ(cell(m, 0, 0), "North gate");
    EXPECT_EQ(cell(m, 0, 1), "13");
    EXPECT_EQ(cell(m, 1, 0), "");
    EXPECT_EQ(cell(m, 2, 2), "loitering");
    EXPECT_FALSE(m->hasChildren(m->index(0, 0)));

    struct Bad
    {
        const char* name;
        int row;
        int column;
    };
    // Valid rows and columns are both 0 to 2 here, so 3 is the first value past the end and -1 the
    // last one before the start.
    for (const Bad& b : {Bad{"row past the end", 3, 0}, Bad{"negative row", -1, 0},
                         Bad{"column past the titles", 0, 3}, Bad{"negative column", 0, -1}}) {
        SCOPED_TRACE(b.name);
        EXPECT_FALSE(table.SetText(b.row, b.column, "x"));
    }
    EXPECT_EQ(m->rowCount(), 3);

    table.Clear();
    EXPECT_EQ(m->rowCount(), 0);
    EXPECT_EQ(m->columnCount(), 3) << "Clear keeps the titles";
    EXPECT_FALSE(table.SetText(0, 0, "gone"));
    EXPECT_EQ(table.AddBottomLevelItem(), 0) << "rows count from 0 again after Clear";
    EXPECT_EQ(cell(m, 0, 0), "") << "a new row starts empty";
}

// The cells lie in one block, a row per column count: changing the titles lays them out again.
TEST(TableWidgetTest, ChangingTheColumnCountKeepsTheKeptColumns)
{
    CTableWidget table;
    // Rows count even while there are no columns. This row gets its two cells when the titles
    // arrive, as the writes to row 0 below show.
    EXPECT_EQ(table.AddBottomLevelItem(), 0) << "a row before any title";
    EXPECT_FALSE(table.SetText(0, 0, "no column yet"));
    table.SetHeaderLabels({"A", "B"});
    table.AddBottomLevelItem();
    ASSERT_TRUE(table.SetText(0, 0, "a0"));
    ASSERT_TRUE(table.SetText(0, 1, "b0"));
    ASSERT_TRUE(table.SetText(1, 1, "b1"));

    // With the cells stored row by row, "b1" at row 1, column 1 moves from position 1*2+1=3 to
    // 1*3+1=4. Left in place, it would be read as row 1, column 0.
    table.SetHeaderLabels({"A", "B", "C"});
    QAbstractItemModel* m = table.model();
    EXPECT_EQ(m->columnCount(), 3);
    EXPECT_EQ(cell(m, 0, 0), "a0");
    EXPECT_EQ(cell(m, 0, 1), "b0");
    EXPECT_EQ(cell(m, 0, 2), "");
    EXPECT_EQ(cell(m, 1, 1), "b1");
    ASSERT_TRUE(table.SetText(1, 2, "c1"));

    table.SetHeaderLabels({"A"});
    EXPECT_EQ(m->columnCount(), 1);
    // Text gives an empty string for a column out of range, while SetText reports it by returning
    // false.
    EXPECT_EQ(table.Text(0, 0), "a0");
    EXPECT_EQ(table.Text(1, 0), "");
    EXPECT_EQ(table.Text(1, 2), "") << "a removed column reads as empty";
    EXPECT_FALSE(table.SetText(1, 1, "x"));

    // Going back to three columns must not bring "b0" or "c1" back: what was cut off is lost.
    table.SetHeaderLabels({"A", "B", "C"});
    EXPECT_EQ(table.Text(0, 1), "") << "a column added again starts empty";
    EXPECT_EQ(table.Text(1, 2), "");
    EXPECT_EQ(table.Text(0, 0), "a0");
}

TEST(TableWidgetTest, ManyRowsOnAShownTable)
{
    CTableWidget table;
    table.SetHeaderLabels({"A", "B"});
    table.resize(400, 300);
    table.show();
    const int rows = 100000;
    // The table is already visible, so each insertion also notifies a live view. No events are
    // handled inside the loop; painting waits for processEvents() below.
    for (int r = 0; r < rows; ++r) {
        const int row = table.AddBottomLevelItem();
        table.SetText(row, 0, QString::number(r));
        table.SetText(row, 1, QStringLiteral("v%1").arg(r));
    }
    QApplication::processEvents();
    EXPECT_EQ(table.model()->rowCount(), rows);
    EXPECT_EQ(cell(table.model(), rows - 1, 1), QStringLiteral("v%1").arg(rows - 1));
    table.scrollToBottom();
    QApplication::processEvents();
    // A valid rectangle shows that the view itself knows the last row, not only the model.
    EXPECT_TRUE(table.visualRect(table.model()->index(rows - 1, 0)).isValid());
    table.Clear();
    EXPECT_EQ(table.model()->rowCount(), 0);
}

// Sites with devices beneath, as the device model gives them.
std::unique_ptr<QStandardItemModel> makeTree()
{
    // Group 0 is North with n1 and n2, group 1 is South with s1; the tests use these positions.
    // The model owns the items appended to it, and the caller owns the model.
    auto model = std::make_unique<QStandardItemModel>();
    auto* north = new QStandardItem("North");
    north->appendRow(new QStandardItem("n1"));
    north->appendRow(new QStandardItem("n2"));
    auto* south = new QStandardItem("South");
    south->appendRow(new QStandardItem("s1"));
    model->appendRow(north);
    model->appendRow(south);
    return model;
}

class ComboBoxTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        model = makeTree();
        box.SetModel(model.get(), false);
        box.SetCurrentIndex(model->index(0, 0)); // the first group: its first device is chosen
        // Made after the first choice, so the signals of the setup are not recorded and each test
        // starts with a count of 0.
        spy =
            std::make_unique<QSignalSpy>(&box, QOverload<int>::of(&QComboBox::currentIndexChanged));
    }
    // Builds a new index at each call, since an index kept from before a change of the model may
    // no longer be valid.
    QModelIndex item(int group, int row) { return model->index(row, 0, model->index(group, 0)); }
    // 12345 stands for "no signal" and differs from -1 and from the row numbers used here; it also
    // avoids calling last() on an empty list.
    int lastArg() const { return spy->isEmpty() ? 12345 : spy->last().at(0).toInt(); }

    // The order matters: members are destroyed in reverse, so the spy goes before the box it
    // watches, and the box before the model it shows.
    std::unique_ptr<QStandardItemModel> model;
    CMultilevelComboBox box;
    std::unique_ptr<QSignalSpy> spy;
};

TEST_F(ComboBoxTest, SettingAGroupChoosesItsFirstDevice)
{
    EXPECT_EQ(box.GetCurrentIndex(), item(0, 0));
    EXPECT_EQ(box.currentText(), QStringLiteral("n1"));
    box.SetCurrentIndex(item(1, 0));
    EXPECT_EQ(box.GetCurrentIndex(), item(1, 0));
    EXPECT_EQ(box.currentText(), QStringLiteral("s1"));
    // The argument is the row within the group, so s1 gives 0 although two devices come before it
    // in the tree. n1 was row 0 too, yet the change of group must still be signalled.
    ASSERT_EQ(spy->count(), 1);
    EXPECT_EQ(lastArg(), 0);
}

TEST_F(ComboBoxTest, EmptyingTheModelReportsMinusOne)
{
    model->clear();
    // At least one signal, as emptying the model may be reported in more than one step; only the
    // last value has to be -1.
    ASSERT_GE(spy->count(), 1);
    EXPECT_EQ(lastArg(), -1);
    EXPECT_FALSE(box.GetCurrentIndex().isValid());
    EXPECT_EQ(box.currentText(), QString());
}

TEST_F(ComboBoxTest, RemovingTheChosenRowReportsMinusOne)
{
    // Removes n1, the chosen device. The choice must become empty and not slide to n2, which takes
    // over row 0.
    model->item(0)->removeRow(0);
    ASSERT_EQ(spy->count(), 1);
    EXPECT_EQ(lastArg(), -1);
    EXPECT_FALSE(box.GetCurrentIndex().isValid());
}

TEST_F(ComboBoxTest, RemovingAnotherRowKeepsTheChoice)
{
    box.SetCurrentIndex(item(0, 1)); // n2
    spy->clear();
    model->item(0)->removeRow(0); // n1 goes, n2 moves up
    // The chosen row number changes from 1 to 0, but the device is the same, so no signal is due.
    EXPECT_EQ(spy->count(), 0);
    EXPECT_EQ(box.GetCurrentIndex().data().toString(), QStringLiteral("n2"));
    EXPECT_EQ(box.currentText(), QStringLiteral("n2"));
}

TEST_F(ComboBoxTest, ReplacingOrResettingTheModelReportsMinusOne)
{
    struct Case
    {
        const char* name;
        std::function<void()> act;
    };
    QStandardItemModel other;
    const std::vector<Case> cases = {
        {"invalid index set", [&] { box.SetCurrentIndex(QModelIndex()); }},
        {"other model given", [&] { box.SetModel(&other, false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case leaves the box without a choice, and perhaps with another model, so both are
        // set again. The spy is cleared afterwards, so that only the signal of the action counts.
        box.SetModel(model.get(), false);
        box.SetCurrentIndex(item(1, 0));
        spy->clear();
        c.act();
        ASSERT_EQ(spy->count(), 1);
        EXPECT_EQ(lastArg(), -1);
        EXPECT_FALSE(box.GetCurrentIndex().isValid());
    }
}

TEST_F(ComboBoxTest, ChoosingFromThePopupTree)
{
    box.resize(200, 30);
    box.show();
    box.showPopup();
    QTreeView* view = box.LocationView();
    ASSERT_NE(view, nullptr);
    EXPECT_NE(qobject_cast<CAbstractItemViewDelegate*>(view->itemDelegate()), nullptr);
    // Clicks need a popup that is on screen and laid out, and the window system may show it with a
    // delay.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->isVisible(); }, 5000));

    // A group row only opens or closes; it is not a choice.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      view->visualRect(model->index(1, 0)).center());
    EXPECT_EQ(spy->count(), 0);
    EXPECT_TRUE(box.isPopupVisible());

    // A row inside a closed group has no rectangle to click on. Expanding all also makes this step
    // independent of what the click on South did.
    view->expandAll();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(item(0, 1)).center());
    ASSERT_EQ(spy->count(), 1);
    EXPECT_EQ(lastArg(), 1);
    EXPECT_EQ(box.GetCurrentIndex(), item(0, 1));
    EXPECT_EQ(box.currentText(), QStringLiteral("n2"));
    EXPECT_FALSE(box.isPopupVisible());
}

TEST(FileTest, ReadAllJoinsReadableFiles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The file is closed when the lambda returns, which writes its text to disk before ReadAll
    // looks for it.
    auto write = [&](const char* name, const QByteArray& text) {
        QFile f(QDir(dir.path()).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    write("a.qss", "QWidget { color: red; }");
    write("b.qss", "QLabel { color: blue; }");
    write("u.qss", "/* \xc3\xa9 */");
    // QFile does not create folders, so "sub" must exist before the file in it is written.
    QDir(dir.path()).mkdir("sub");
    write("sub/c.qss", "C");

    struct Case
    {
        const char* name;
        QStringList files;
        QString folder;
        QString expected;
    };
    // Texts are joined by one newline, with none at the end, and a skipped file adds none either.
    // In the two refused cases a.qss does exist at the given path, so the empty result comes from
    // the refusal and not from a missing file.
    const std::vector<Case> cases = {
        {"two files in order",
         {"a.qss", "b.qss"},
         dir.path(),
         "QWidget { color: red; }\nQLabel { color: blue; }"},
        {"missing file skipped", {"nope.qss", "b.qss"}, dir.path(), "QLabel { color: blue; }"},
        {"nothing readable", {"nope.qss"}, dir.path(), QString()},
        {"no files", {}, dir.path(), QString()},
        {"folder with trailing slash", {"a.qss"}, dir.path() + "/", "QWidget { color: red; }"},
        {"sub folder", {"sub/c.qss"}, dir.path(), "C"},
        {"utf-8", {"u.qss"}, dir.path(), QString::fromUtf8("/* \xc3\xa9 */")},
        {"climbing out refused", {"../a.qss"}, dir.path() + "/sub", QString()},
        {"absolute refused", {QDir(dir.path()).filePath("a.qss")}, dir.path() + "/sub", QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CFile::ReadAll(c.files, c.folder), c.expected);
    }
}

} // namespace
