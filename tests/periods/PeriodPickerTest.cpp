// The header's period picker as a user drives it, on the offscreen platform: every period
// reachable by keyboard, a custom range of days with calendars, only the user's picks signalled.
#include "EventDashboard/ui/PeriodPicker.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using EventDashboard::CPeriodPicker;
using EventDashboard::PeriodChoice;
using EventDashboard::PeriodName;

Q_DECLARE_METATYPE(EventDashboard::PeriodChoice)

namespace {

// The spies below read the picked choice out of a queued signal's arguments.
const int g_choiceType = qRegisterMetaType<EventDashboard::PeriodChoice>();

PeriodChoice lastPicked(const QSignalSpy& spy)
{
    return spy.isEmpty() ? PeriodChoice() : spy.last().at(0).value<PeriodChoice>();
}

TEST(PeriodPicker, EveryPeriodIsPickedByKeyboardAndSignalledOnce)
{
    CPeriodPicker picker;
    picker.setChoice(PeriodChoice::named(PeriodName::Today));
    picker.show();
    QSignalSpy picked(&picker, &CPeriodPicker::choicePicked);
    EXPECT_FALSE(picker.periodBox()->accessibleName().isEmpty());
    EXPECT_TRUE(picker.periodBox()->focusPolicy() & Qt::TabFocus);
    picker.periodBox()->setFocus();
    // Down walks the list in its order: every named period, then Custom.
    for (int n = static_cast<int>(PeriodName::Yesterday); n <= static_cast<int>(PeriodName::Last12Months);
         ++n) {
        SCOPED_TRACE(n);
        QTest::keyClick(picker.periodBox(), Qt::Key_Down);
        ASSERT_EQ(picked.size(), n);
        EXPECT_EQ(lastPicked(picked), PeriodChoice::named(static_cast<PeriodName>(n)));
        EXPECT_EQ(picker.choice(), lastPicked(picked));
        EXPECT_FALSE(picker.fromEdit()->isVisible());
    }
    // Shown from the stored setting, not picked: nobody is told.
    picker.setChoice(PeriodChoice::named(PeriodName::Last31Days));
    EXPECT_EQ(picker.periodBox()->currentText(), EventDashboard::periodTitle(PeriodName::Last31Days));
    EXPECT_EQ(picked.size(), static_cast<int>(PeriodName::Last12Months));
}

TEST(PeriodPicker, CustomRangeOffersTwoCalendarsAndKeepsTheFirstDayFirst)
{
    CPeriodPicker picker;
    picker.setChoice(PeriodChoice::named(PeriodName::Last7Days));
    picker.show();
    QSignalSpy picked(&picker, &CPeriodPicker::choicePicked);
    EXPECT_FALSE(picker.fromEdit()->isVisible());
    const int custom = static_cast<int>(PeriodName::Custom);
    picker.periodBox()->setFocus();
    QTest::keyClick(picker.periodBox(), Qt::Key_End);
    ASSERT_EQ(picker.periodBox()->currentIndex(), custom);
    // The last week's days to begin with, searched at once.
    const QDate today = QDate::currentDate();
    ASSERT_EQ(picked.size(), 1);
    EXPECT_EQ(lastPicked(picked), PeriodChoice::custom(today.addDays(-6), today));
    for (QDateEdit* edit : {picker.fromEdit(), picker.toEdit()}) {
        EXPECT_TRUE(edit->isVisible());
        EXPECT_TRUE(edit->calendarPopup());
        EXPECT_FALSE(edit->accessibleName().isEmpty());
    }
    EXPECT_NE(picker.fromEdit()->accessibleName(), picker.toEdit()->accessibleName());

    struct Case
    {
        const char* name;
        QDateEdit* edited;
        QDate day;
        QDate from, to;
    };
    const Case cases[] = {
        {"a longer range", picker.fromEdit(), QDate(2026, 1, 1), QDate(2026, 1, 1), today},
        {"the last day moved before the first: the first follows", picker.toEdit(),
         QDate(2025, 12, 24), QDate(2025, 12, 24), QDate(2025, 12, 24)},
        {"the first day moved after the last: the last follows", picker.fromEdit(),
         QDate(2025, 12, 30), QDate(2025, 12, 30), QDate(2025, 12, 30)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.edited->setFocus();
        c.edited->setDate(c.day);
        emit c.edited->editingFinished();
        EXPECT_EQ(lastPicked(picked), PeriodChoice::custom(c.from, c.to));
        EXPECT_EQ(picker.fromEdit()->date(), c.from);
        EXPECT_EQ(picker.toEdit()->date(), c.to);
    }
    const int before = picked.size();
    emit picker.toEdit()->editingFinished(); // nothing changed
    EXPECT_EQ(picked.size(), before);

    // Back to a named period: the days are hidden, the pick signalled.
    QTest::keyClick(picker.periodBox(), Qt::Key_Home);
    EXPECT_EQ(lastPicked(picked), PeriodChoice::named(PeriodName::Today));
    EXPECT_FALSE(picker.fromEdit()->isVisible());
}

TEST(PeriodPicker, AKeptCustomRangeIsShownWithItsDays)
{
    CPeriodPicker picker;
    picker.show();
    QSignalSpy picked(&picker, &CPeriodPicker::choicePicked);
    picker.setChoice(PeriodChoice::custom(QDate(2026, 2, 1), QDate(2026, 4, 30)));
    EXPECT_EQ(picker.periodBox()->currentIndex(), static_cast<int>(PeriodName::Custom));
    EXPECT_TRUE(picker.fromEdit()->isVisible());
    EXPECT_EQ(picker.fromEdit()->date(), QDate(2026, 2, 1));
    EXPECT_EQ(picker.toEdit()->date(), QDate(2026, 4, 30));
    // A reversed range is not shown: the choice stays.
    picker.setChoice(PeriodChoice::custom(QDate(2026, 5, 2), QDate(2026, 5, 1)));
    EXPECT_EQ(picker.choice(), PeriodChoice::custom(QDate(2026, 2, 1), QDate(2026, 4, 30)));
    EXPECT_TRUE(picked.isEmpty());
}

} // namespace
