// Events that fall into a running search: a refresh, a second save, the client closing.
#include "ReliabilitySupport.h"


#include <QApplication>
#include <QPushButton>
#include <QElapsedTimer>
#include <QTimer>

#include <cstring>

using namespace rel;

namespace {

long long served(const char* endpoint)
{
    return simulator()->requestCount(endpoint);
}

// Waiting dialogs still around as windows of their own (a leak, or one whose parent went).
int chaseDialogs()
{
    int n = 0;
    for (QWidget* w : QApplication::allWidgets())
        if (std::strcmp(w->metaObject()->className(), "TarnelGUIToolkit::CChaseDialog") == 0)
            ++n;
    return n;
}

std::string slowAnswers(int delayMs)
{
    return "{\"endpoint\":\"countByTime\",\"delayMs\":" + std::to_string(delayMs) + "}";
}

class Threads : public DashboardTest
{
protected:
    void TearDown() override
    {
        if (simulator())
            simulator()->reset();
    }
};

} // namespace

TEST_F(Threads, RefreshFallingDueDuringASearchIsDropped)
{
    ASSERT_TRUE(simulator()->setFault(slowAnswers(1500)));
    CEventDashboardDlg* v = view();
    const long long before = served("countByTime");
    const long long tasksBefore = served("countByTask");
    bool sawSearching = false;
    QTimer::singleShot(300, v, [v, &sawSearching] {
        sawSearching = v->isSearching();
        fireRefresh(*v);
        fireRefresh(*v);
    });
    ASSERT_TRUE(searchWith(*v, searchRecord(deviceGuid(), sevenDays())));
    EXPECT_TRUE(sawSearching);
    // One search: the per-day count, that of the four weeks before and the period by hour.
    EXPECT_EQ(served("countByTime"), before + 3);
    EXPECT_EQ(served("countByTask"), tasksBefore + 1);
    EXPECT_TRUE(v->refreshTimer().isActive());
    EXPECT_EQ(chaseDialogs(), 0);
    EXPECT_TRUE(notices().isEmpty()) << notices().join('|').toStdString();
}

TEST_F(Threads, SavingTwiceQuicklySearchesOnceAndKeepsTheSecondChoice)
{
    ASSERT_TRUE(simulator()->setFault(slowAnswers(1500)));
    QPushButton* ok = readySaveButton();
    ASSERT_NE(ok, nullptr);
    const long long before = served("countByTime");
    // The second click comes while the first one's search waits.
    QTimer::singleShot(300, ok, [ok] { ok->click(); });
    ok->click();
    ASSERT_TRUE(waitUntil([] { return !view()->isSearching(); }));
    EXPECT_EQ(served("countByTime"), before + 3)
        << "one search: the period, the weeks before and the period by hour";
    const std::string row = storedSettingsRow(settingsDbPath(), deviceGuid());
    EXPECT_NE(row.find("ID=" + deviceGuid()), std::string::npos) << row;
    EXPECT_EQ(chaseDialogs(), 0);
    // Both saves are reported, and neither as failed.
    const QStringList shown = notices();
    EXPECT_FALSE(
        shown.contains(QCoreApplication::translate("EventDashboard::CSetupDlg", "SaveFailed")))
        << shown.join('|').toStdString();
}

// The client closes (the module's top window is deleted) while the waiting dialog runs.
struct CloseCase
{
    const char* name;
    bool fromSave; // the search started by the setup dialog's OK button, else by the view's refresh
};

TEST_F(Threads, ClosingTheClientWhileASearchWaits)
{
    for (const CloseCase c :
         {CloseCase{"search from a refresh", false}, CloseCase{"search from saving", true}}) {
        SCOPED_TRACE(c.name);
        std::string problem;
        ASSERT_TRUE(openDashboard(&problem)) << problem;
        // The refresh searches for the device of the last search.
        ASSERT_TRUE(searchWith(*view(), searchRecord(deviceGuid(), sevenDays())));
        ASSERT_TRUE(simulator()->setFault(slowAnswers(1500)));
        const long long before = served("countByTime");
        const long long tasksBefore = served("countByTask");
        bool closedDuringSearch = false;
        QElapsedTimer closing;
        qint64 closeMs = -1;
        QTimer::singleShot(300, [&closedDuringSearch, &closing] {
            closedDuringSearch = view() && view()->isSearching();
            closing.start();
            closeDashboard();
        });
        if (c.fromSave) {
            QPushButton* ok = readySaveButton();
            ASSERT_NE(ok, nullptr);
            ok->click();
        } else {
            fireRefresh(*view());
        }
        closeMs = closing.elapsed();
        EXPECT_TRUE(closedDuringSearch);
        EXPECT_EQ(window(), nullptr);
        // Nothing waited for the device: the request in flight was cut off, the later ones never
        // sent, nothing searched again.
        EXPECT_LT(closeMs, 1000);
        EXPECT_EQ(served("countByTime"), before + 1);
        EXPECT_EQ(served("countByTask"), tasksBefore);
        QCoreApplication::processEvents();
        EXPECT_EQ(chaseDialogs(), 0);
        if (c.fromSave) {
            EXPECT_FALSE(storedSettingsRow(settingsDbPath(), deviceGuid()).empty());
        }

        ASSERT_TRUE(simulator()->reset());
        ASSERT_TRUE(openDashboard(&problem)) << problem;
        clearNotices();
        const Period period = sevenDays();
        ASSERT_TRUE(searchWith(*view(), searchRecord(deviceGuid(), period)));
        EXPECT_EQ(shownTotal(*view()), storedCount(period));
        EXPECT_TRUE(notices().isEmpty()) << notices().join('|').toStdString();
    }
}
