// The period of the figures and the periods compared with it.
#include "EventDashboard/logical/StatsPeriod.h"

#include "EventDashboard/logical/EventDashboardMgr.h"

#include <QString>

namespace EventDashboard {

namespace {

QDateTime midnight(const QDate& day)
{
    // Where a zone skips midnight, Qt moves to the first instant that exists.
    return QDateTime(day, QTime(0, 0, 0), Qt::LocalTime);
}

} // namespace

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
    // addDays keeps the local time of day: a day across a daylight saving change keeps its
    // wall-clock times and is an hour shorter or longer.
    period.m_start = m_start.addDays(-m_iDays);
    period.m_end = m_end.addDays(-m_iDays);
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
    CEventSearchMgr::makeTimeRange(startText, endText, m_start, m_end);
}

} // namespace EventDashboard
