// The period that the figures cover, and the periods they are compared with: the one rule that the
// view, the report, the setup dialog and the status line all follow.
#pragma once

#include <QDate>
#include <QDateTime>

#include <string>
#include <vector>

namespace EventDashboard {

// The first instant of a local day: its midnight or, where the zone skips midnight (summer time
// that starts at 00:00, as in Santiago), the first minute after the gap. Qt gives no valid time
// inside a gap.
QDateTime localDayStart(const QDate& day);
// `t` moved by whole local days or months, keeping its wall-clock time (a day across a daylight
// saving change is an hour shorter or longer); a time the zone skips on the new day moves on to
// the first minute after the gap.
QDateTime addLocalDays(const QDateTime& t, int days);
QDateTime addLocalMonths(const QDateTime& t, int months);

class CStatsPeriod
{
public:
    // Same-weekday days looked back on for the usual range of a day.
    static constexpr int kUsualWeeks = 4;

    static int dayCount(bool is7Days) { return is7Days ? 7 : 31; }

    CStatsPeriod() = default;
    // The last 7 (or 31) local days up to `end`: from the local midnight of the first day to `end`
    // itself, so that the last day holds what it has so far.
    static CStatsPeriod endingAt(const QDateTime& end, bool is7Days);
    // The same rule for any number of days (1 or more): the longer named periods use it too.
    static CStatsPeriod lastDaysEndingAt(const QDateTime& end, int days);
    // The period of a search record's time texts (SetupParameters::StartTime, EndTime); invalid
    // when the end does not parse.
    static CStatsPeriod ofTimeTexts(const std::string& startText, const std::string& endText,
                                    bool is7Days);
    // Any period from `start` up to `end` (not included), such as a picked "last month": its
    // days are the local days it touches, the last one being that of the last second before
    // `end`. Its previous() is not defined by this rule (the picked period gives its own).
    static CStatsPeriod ofRange(const QDateTime& start, const QDateTime& end);

    bool isValid() const { return m_end.isValid() && m_start.isValid(); }
    const QDateTime& start() const { return m_start; }
    const QDateTime& end() const { return m_end; }
    int days() const { return m_iDays; }
    bool is7Days() const { return m_iDays == 7; }
    QDate firstDay() const { return m_start.date(); }
    QDate lastDay() const { return m_lastDay.isValid() ? m_lastDay : m_end.date(); }
    // Every day of the period, oldest first.
    std::vector<QDate> dayList() const;

    // The stretch the trend compares with: this period moved back by its length in whole local
    // days, so it ends at the same wall-clock time of day (across a daylight saving change too,
    // when it is an hour longer or shorter than this one).
    CStatsPeriod previous() const;
    // Whether the last day was not over at the end: its counts are those until end() only.
    bool lastDayIsPartial() const;
    // The kUsualWeeks weeks before the first day, whole local days: with the period itself they
    // hold the same weekday of the four weeks before every day of the period.
    QDateTime usualStart() const;
    QDateTime usualEnd() const;

    // The device's time texts of start() and end().
    void timeTexts(std::string& startText, std::string& endText) const;

    bool operator==(const CStatsPeriod& other) const
    {
        return m_start == other.m_start && m_end == other.m_end && m_iDays == other.m_iDays &&
               m_lastDay == other.m_lastDay;
    }

private:
    QDateTime m_start;
    QDateTime m_end;
    int m_iDays = 7;
    QDate m_lastDay; // set by ofRange only; else the day of the end
};

} // namespace EventDashboard
