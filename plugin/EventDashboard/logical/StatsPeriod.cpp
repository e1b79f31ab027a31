// The period of the figures and the periods compared with it.
#include "EventDashboard/logical/StatsPeriod.h"

#include "EventDashboard/logical/TimeText.h"

#include <QString>

namespace EventDashboard {

namespace {

QDateTime midnight(const QDate& day)
{
    return localDayStart(day);
}

// The wall-clock time `time` of `day`, or the first minute after it that the zone has (no gap
// is longer than a few hours).
QDateTime firstValidFrom(const QDate& day, const QTime& time)
{
    QDateTime t(day, time, Qt::LocalTime);
    for (int minutes = 1; !t.isValid() && minutes <= 4 * 60; ++minutes) {
        const QTime later = time.addSecs(minutes * 60);
        t = QDateTime(later < time ? day.addDays(1) : day, later, Qt::LocalTime);
    }
    return t;
}

} // namespace

QDateTime localDayStart(const QDate& day)
{
    return firstValidFrom(day, QTime(0, 0));
}

QDateTime addLocalDays(const QDateTime& t, int days)
{
    const QDateTime local = t.toLocalTime();
    return firstValidFrom(local.date().addDays(days), local.time());
}

QDateTime addLocalMonths(const QDateTime& t, int months)
{
    const QDateTime local = t.toLocalTime();
    // QDate::addMonths ends on the shorter month's last day.
    return firstValidFrom(local.date().addMonths(months), local.time());
}

CStatsPeriod CStatsPeriod::endingAt(const QDateTime& end, bool is7Days)
{
    return lastDaysEndingAt(end, dayCount(is7Days));
}

CStatsPeriod CStatsPeriod::lastDaysEndingAt(const QDateTime& end, int days)
{
    CStatsPeriod period;
    period.m_iDays = days < 1 ? 1 : days;
    period.m_end = end.toLocalTime();
    period.m_start = midnight(period.m_end.date().addDays(1 - period.m_iDays));
    return period;
}

CStatsPeriod CStatsPeriod::ofTimeTexts(const std::string& startText, const std::string& endText,
                                       bool is7Days)
{
    const QDateTime end = QDateTime::fromString(QString::fromStdString(endText), Qt::ISODate);
    if (!end.isValid())
        return CStatsPeriod();
    CStatsPeriod period = endingAt(end, is7Days);
    const QDateTime start = QDateTime::fromString(QString::fromStdString(startText), Qt::ISODate);
    if (start.isValid())
        period.m_start = start.toLocalTime();
    return period;
}

CStatsPeriod CStatsPeriod::ofRange(const QDateTime& start, const QDateTime& end)
{
    CStatsPeriod period;
    if (!start.isValid() || !end.isValid() || end <= start)
        return period;
    period.m_start = start.toLocalTime();
    period.m_end = end.toLocalTime();
    period.m_lastDay = period.m_end.addSecs(-1).date();
    period.m_iDays = static_cast<int>(period.m_start.date().daysTo(period.m_lastDay)) + 1;
    return period;
}

std::vector<QDate> CStatsPeriod::dayList() const
{
    std::vector<QDate> days;
    const QDate last = m_end.isValid() ? lastDay() : QDate::currentDate();
    days.reserve(static_cast<size_t>(m_iDays));
    for (int i = m_iDays - 1; i >= 0; --i)
        days.push_back(last.addDays(-i));
    return days;
}

CStatsPeriod CStatsPeriod::previous() const
{
    CStatsPeriod period;
    period.m_iDays = m_iDays;
    // The same wall-clock times: a day across a daylight saving change is an hour shorter or
    // longer. A start at its day's first instant stays at the first instant of the earlier day
    // (which is not 00:00 where that day skips midnight).
    period.m_start = m_start == midnight(firstDay()) ? midnight(firstDay().addDays(-m_iDays))
                                                     : addLocalDays(m_start, -m_iDays);
    period.m_end = addLocalDays(m_end, -m_iDays);
    return period;
}

bool CStatsPeriod::lastDayIsPartial() const
{
    return m_end.isValid() && m_end < midnight(lastDay().addDays(1));
}

QDateTime CStatsPeriod::usualStart() const
{
    return midnight(firstDay().addDays(-7 * kUsualWeeks));
}

QDateTime CStatsPeriod::usualEnd() const
{
    return midnight(firstDay()).addSecs(-1);
}

void CStatsPeriod::timeTexts(std::string& startText, std::string& endText) const
{
    isapiTimeRange(startText, endText, m_start, m_end);
}

} // namespace EventDashboard
