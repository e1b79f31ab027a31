// The plug-in's entry points, its interface object and the entry widget that hosts the dashboard.
#include "EventDashboard.h"
#include "EventDashboardInterface.h"
#include "EventDashboardWid.h"
#include "ViewTestSupport.h"

#include "resources/EventDashResources.h"

#include <QDialog>
#include <QGridLayout>
#include <QMetaMethod>
#include <QPointer>
#include <QStackedWidget>
#include <QTranslator>

using EventDashboard::CEventDashboardWid;
using EventDashboard::EventDashboardInterface;

// Each case runs in a process of its own (CTest), so "before any getAIInterface" is real.
TEST(Frame, WidgetBeforeAnyInterfaceIsNull)
{
    // The parent must stay childless as well: a call that returned null but left a half-made
    // widget behind would pass the first check alone.
    QWidget parent;
    EXPECT_EQ(getAIWidget(&parent), nullptr);
    EXPECT_TRUE(parent.findChildren<QWidget*>().isEmpty());
}

// One interface object is asked for its name before and after a translator is installed, so the
// name has to be looked up on each call; a name stored at construction would still be the key at
// the second check.
TEST(Frame, FixedAnswersAndTheTranslatedName)
{
    std::unique_ptr<Olvaria::IAIInterface> ai(getAIInterface());
    ASSERT_NE(ai, nullptr);
    EXPECT_EQ(ai->getObjectName(), "m_pEventDashboardBtn");
    EXPECT_EQ(ai->getAIIconUrl(), ":/Images/Images/AIDashboard/event_dashboard_btn.png");
    EXPECT_EQ(ai->getAIDllName(), "EventDashboard");
    EXPECT_EQ(ai->getAIName(), "EventKanbanorGyGqAs"); // no language file installed: the key itself

    // The language file is loaded from a ":/" resource path, so the resources are registered
    // first; otherwise the load below could not find it.
    ASSERT_TRUE(EventDashResources::ensureRegistered());
    QTranslator english;
    ASSERT_TRUE(english.load(":/i18n/eventdash_en.qm"));
    QCoreApplication::installTranslator(&english);
    EXPECT_EQ(ai->getAIName(), "Event Dashboard");
    QCoreApplication::removeTranslator(&english);
    EXPECT_FALSE(QPixmap(ai->getAIIconUrl()).isNull());
}

// The parent passed on the first call wins. Later calls, through the export or the interface,
// return the same widget and do not move it to the second parent.
TEST(Frame, OneWidgetPerInterfaceWithTheFirstParent)
{
    std::unique_ptr<Olvaria::IAIInterface> ai(getAIInterface());
    // Declared after the interface, so destroyed before it: the widget goes with its parent while
    // the interface is still alive.
    QWidget first, second;
    Olvaria::IAIWidget* widget = getAIWidget(&first);
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(getAIWidget(&second), widget);
    EXPECT_EQ(ai->getAIWidget(&second), widget);
    EXPECT_EQ(widget->parentWidget(), &first);

    // The entry widget hosts exactly one stack of views that fills its margin-free grid; with no
    // more than one device it shows the dashboard alone.
    auto* layout = qobject_cast<QGridLayout*>(widget->layout());
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->contentsMargins(), QMargins(0, 0, 0, 0));
    ASSERT_EQ(layout->count(), 1);
    auto* stack = qobject_cast<QStackedWidget*>(layout->itemAt(0)->widget());
    ASSERT_NE(stack, nullptr);
    EXPECT_EQ(stack->count(), 1);
    EXPECT_NE(qobject_cast<EventDashboard::CEventDashboardDlg*>(stack->currentWidget()), nullptr);
}

// With two interfaces alive, the export and the newer one share a widget, while the older one
// makes its own, even under the same parent.
TEST(Frame, ExportedWidgetFollowsTheNewestInterface)
{
    std::unique_ptr<Olvaria::IAIInterface> older(getAIInterface());
    std::unique_ptr<Olvaria::IAIInterface> newer(getAIInterface());
    QWidget parent;
    Olvaria::IAIWidget* exported = getAIWidget(&parent);
    ASSERT_NE(exported, nullptr);
    EXPECT_EQ(newer->getAIWidget(&parent), exported);
    Olvaria::IAIWidget* own = older->getAIWidget(&parent);
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, exported);

    // Destroying the newest interface leaves nothing dangling behind the export.
    newer.reset();
    // The older interface still lives and has a widget, yet the export answers null instead of
    // falling back to it.
    EXPECT_EQ(getAIWidget(&parent), nullptr);
}

TEST(Frame, CopiesShareTheWidget)
{
    std::unique_ptr<Olvaria::IAIInterface> ai(getAIInterface());
    auto* original = static_cast<EventDashboardInterface*>(ai.get());
    QWidget parent;
    Olvaria::IAIWidget* widget = original->getAIWidget(&parent);
    // Counted once the widget exists, so any extra one made by a copy or an assignment would raise
    // the later count.
    const int children = parent.findChildren<CEventDashboardWid*>().size();

    EventDashboardInterface copy(*original);
    EXPECT_EQ(copy.getAIWidget(&parent), widget);
    EventDashboardInterface assigned;
    assigned = *original;
    EXPECT_EQ(assigned.getAIWidget(&parent), widget);
    EXPECT_EQ(parent.findChildren<CEventDashboardWid*>().size(), children);
}

TEST(Frame, WidgetDeletedByItsParentIsMadeAnew)
{
    std::unique_ptr<Olvaria::IAIInterface> ai(getAIInterface());
    auto parent = std::make_unique<QWidget>();
    // A QPointer turns null when its object is destroyed, which makes the deletion visible; a raw
    // pointer would dangle.
    QPointer<Olvaria::IAIWidget> first = getAIWidget(parent.get());
    ASSERT_FALSE(first.isNull());
    parent.reset();
    EXPECT_TRUE(first.isNull());
    QWidget other;
    Olvaria::IAIWidget* second = getAIWidget(&other);
    ASSERT_NE(second, nullptr);
    // The parent is compared, not the address, since a new widget may reuse the old one's memory.
    EXPECT_EQ(second->parentWidget(), &other);
}

// The client reaches the frame buttons through the meta-object: the three slots come first.
TEST(Frame, FrameButtonSlotsReachTheView)
{
    std::unique_ptr<Olvaria::IAIInterface> ai(getAIInterface());
    QWidget parent;
    Olvaria::IAIWidget* widget = getAIWidget(&parent);
    const QMetaObject* meta = &Olvaria::IAIWidget::staticMetaObject;
    // methodCount() includes inherited methods, so this is the index of the first method declared
    // below QWidget: offset + 1 must be onMinmumBtnClicked(). A signal added to IAIWidget would
    // shift the slots, as moc lists signals first.
    const int offset = QWidget::staticMetaObject.methodCount();
    const char* expected[] = {"onConfigBtnClicked()", "onMinmumBtnClicked()",
                              "onCloseBtnClicked()"};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(meta->method(offset + i).methodSignature(), expected[i]);

    // The dialog already exists, hidden, before any button is pressed.
    auto* setup = widget->findChild<QDialog*>("SetupDlg");
    ASSERT_NE(setup, nullptr);
    EXPECT_FALSE(setup->isVisible());
    widget->show();
    for (const char* slot : {"onMinmumBtnClicked", "onCloseBtnClicked"}) {
        // invokeMethod takes the bare name, without parentheses, and calls directly within one
        // thread, so the effect can be checked at once.
        ASSERT_TRUE(QMetaObject::invokeMethod(widget, slot));
        EXPECT_FALSE(setup->isVisible()) << slot;
    }
    widget->saveState();
    widget->readState();
    EXPECT_FALSE(setup->isVisible());
    ASSERT_TRUE(QMetaObject::invokeMethod(widget, "onConfigBtnClicked"));
    EXPECT_TRUE(setup->isVisible());
    // Pressing it again shows the same dialog: it is never made twice.
    ASSERT_TRUE(QMetaObject::invokeMethod(widget, "onConfigBtnClicked"));
    EXPECT_EQ(widget->findChildren<QDialog*>("SetupDlg").size(), 1);
}

int main(int argc, char** argv)
{
    return viewtest::runTests(argc, argv);
}
