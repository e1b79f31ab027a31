// Bucket kinds, the buckets of a period in local time, and answers placed on them.
#include "EventDashboard/logical/TimeBuckets.h"

#include "EventDashboard/logical/RequestWindows.h"
#include "Trelvon/BARecords.h"

#include "EventDashboard/logical/StatsPeriod.h"

#include <QCoreApplication>
#include <QString>

#include <algorithm>
#include <cstdlib>

namespace EventDashboard {

namespace {

// Divides a time range into local hours, days, ISO weeks or months and sums a device's counts into
// them. The kind comes from the range's day count and, for hours, from what the device lists;
// requestedSpan turns it into the span to ask for. bucketList walks the range with firstBucket and
// nextBucket, each bucket starting where the one before ended. placeOnBuckets finds the bucket of
// each answer by binary search, so it needs the buckets in ascending order, as bucketList gives
// them.
std::string isoWeekLabel(const QDate& monday)
{
    int year = 0;
    // The ISO year can differ from the Monday's calendar year: 2024-12-30 is in week 1 of 2025 and
    // gives "2025-W01".
    const int week = monday.weekNumber(&year);
    return QStringLiteral("%1-W%2").arg(year).arg(week, 2, 10, QLatin1Char('0')).toStdString();
}

// The first bucket of `kind` holding `t`, and each one after it.
PeriodBucket firstBucket(const QDateTime& t, TimeBucket kind)
{
    PeriodBucket b;
    const QDate day = t.date();
    switch (kind) {
    case TimeBucket::Hour: {
        // Back to the local hour's start by the clock's minutes and seconds, as instants: in the
        // repeated hour of a daylight saving change this stays in the instant's own offset.
        const QTime time = t.time();
        // At 14:25:30.250 this takes off 1530250 ms and lands on 14:00:00.000.
        const qint64 start = t.toMSecsSinceEpoch() -
                             (static_cast<qint64>(time.minute()) * 60000 + time.second() * 1000 +
                              time.msec());
        b.start = QDateTime::fromMSecsSinceEpoch(start, Qt::LocalTime);
        b.end = QDateTime::fromMSecsSinceEpoch(start + 3600000, Qt::LocalTime);
        // The label carries the UTC offset, which tells the two passes of a repeated hour apart.
        b.label = localTimeText(b.start);
        break;
    }
    case TimeBucket::Day:
        b.start = localDayStart(day);
        // Taken from the next date and not as 24 hours later, since a day with a clock change has
        // 23 or 25.
        b.end = localDayStart(day.addDays(1));
        b.label = day.toString(Qt::ISODate).toStdString();
        break;
    case TimeBucket::Week: {
        // dayOfWeek is 1 for Monday to 7 for Sunday: Wednesday 2024-03-06 goes back 2 days to
        // 2024-03-04.
        const QDate monday = day.addDays(1 - day.dayOfWeek());
        b.start = localDayStart(monday);
        b.end = localDayStart(monday.addDays(7));
        b.label = isoWeekLabel(monday);
        break;
    }
    case TimeBucket::Month: {
        const QDate first(day.year(), day.month(), 1);
        b.start = localDayStart(first);
        // Counting from the 1st, addMonths has no shorter month to clamp to.
        b.end = localDayStart(first.addMonths(1));
        b.label = first.toString(QStringLiteral("yyyy-MM")).toStdString();
        break;
    }
    }
    return b;
}

// Relies on the end being exclusive: it is already the first instant of the following bucket.
PeriodBucket nextBucket(const PeriodBucket& b, TimeBucket kind)
{
    // Hours follow each other as instants (a day keeps 23 or 25 of them); the rest start at the
    // next local midnight of their kind.
    return firstBucket(b.end.toLocalTime(), kind);
}

} // namespace

std::optional<TimeBucket> parseTimeBucket(std::string_view key)
{
    // Compares with the same keys that are sent to the device, so the match is exact and
    // case-sensitive.
    for (const TimeBucket kind : {TimeBucket::Hour, TimeBucket::Day, TimeBucket::Week, TimeBucket::Month})
        if (key == timeSpanTypeOf(kind))
            return kind;
    return std::nullopt;
}

QString bucketTitle(TimeBucket kind)
{
    switch (kind) {
    case TimeBucket::Hour:
        return QCoreApplication::translate("EventDashboard", "By hour");
    case TimeBucket::Day:
        return QCoreApplication::translate("EventDashboard", "By day");
    case TimeBucket::Week:
        return QCoreApplication::translate("EventDashboard", "By week");
    case TimeBucket::Month:
        return QCoreApplication::translate("EventDashboard", "By month");
    }
    return QString();
}

bool deviceCounts(TimeBucket kind, const std::vector<std::string>& timeSpanTypes)
{
    return std::find(timeSpanTypes.begin(), timeSpanTypes.end(), timeSpanTypeOf(kind)) !=
           timeSpanTypes.end();
}

// Only hours depend on the device, since weeks and months are summed from days. 2 days without
// "hour" in the list give Day, 62 days Day, 63 Week, 183 Week and 184 Month.
TimeBucket chooseBucket(const TimeRange& range, const std::vector<std::string>& timeSpanTypes)
{
    const int days = range.dayCount();
    if (days <= kHourBucketMaxDays && deviceCounts(TimeBucket::Hour, timeSpanTypes))
        return TimeBucket::Hour;
    if (days <= kDayBucketMaxDays)
        return TimeBucket::Day;
    if (days <= kWeekBucketMaxDays)
        return TimeBucket::Week;
    return TimeBucket::Month;
}

std::vector<TimeBucket> bucketChoices(const TimeRange& range,
                                      const std::vector<std::string>& timeSpanTypes)
{
    const int days = range.dayCount();
    std::vector<TimeBucket> kinds;
    if (days <= kHourBucketMaxDays && deviceCounts(TimeBucket::Hour, timeSpanTypes))
        kinds.push_back(TimeBucket::Hour);
    // 366 lets a whole leap year be shown by day.
    if (days <= 366)
        kinds.push_back(TimeBucket::Day);
    // These lower limits lie below the lengths at which chooseBucket turns to weeks (63 days) and
    // months (184), so its kind is among the choices; keep that when changing either.
    if (days > 7)
        kinds.push_back(TimeBucket::Week);
    if (days > 31)
        kinds.push_back(TimeBucket::Month);
    return kinds;
}

std::vector<TimeBucket> offeredBuckets(const TimeRange& range,
                                       const std::vector<std::string>& timeSpanTypes)
{
    const int days = range.dayCount();
    // The pair goes by length alone, and the filter below drops what bucketChoices does not allow.
    // 30 days give Day and Week; 5 days leave only Day, because weeks need more than 7.
    const std::pair<TimeBucket, TimeBucket> pair =
        days <= kHourBucketMaxDays  ? std::make_pair(TimeBucket::Hour, TimeBucket::Day)
        : days <= kDayBucketMaxDays ? std::make_pair(TimeBucket::Day, TimeBucket::Week)
                                    : std::make_pair(TimeBucket::Week, TimeBucket::Month);
    const std::vector<TimeBucket> choices = bucketChoices(range, timeSpanTypes);
    std::vector<TimeBucket> offered;
    for (const TimeBucket kind : {pair.first, pair.second})
        if (std::find(choices.begin(), choices.end(), kind) != choices.end())
            offered.push_back(kind);
    return offered;
}

TimeBucket requestedSpan(TimeBucket kind)
{
    // A device that lists "week" or "month" is still asked for days.
    return kind == TimeBucket::Hour ? TimeBucket::Hour : TimeBucket::Day;
}

std::vector<PeriodBucket> bucketList(const TimeRange& range, TimeBucket kind)
{
    std::vector<PeriodBucket> buckets;
    if (range.isEmpty())
        return buckets;
    // firstBucket reads the date and clock time of its argument, hence the conversion to local
    // time. The first bucket may start before the range; one that starts exactly at the range's
    // end is left out.
    for (PeriodBucket b = firstBucket(range.start.toLocalTime(), kind); b.start < range.end;
         b = nextBucket(b, kind)) {
        if (b.start >= b.end) // a day the zone skips altogether
            continue;
        // By week, a range that starts on a Wednesday has a first bucket from the Monday before,
        // marked partial.
        b.partial = b.start < range.start || b.end > range.end;
        buckets.push_back(b); // a copy: the next bucket starts from this one's end
    }
    return buckets;
}

std::string localTimeText(const QDateTime& t)
{
    const QDateTime local = t.toLocalTime();
    const int offset = local.offsetFromUtc();
    // The sign is written separately, so the digits come from the absolute value: -12600 seconds
    // are 210 minutes and give "-03:30".
    const int minutes = std::abs(offset) / 60;
    return (local.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) +
            QLatin1Char(offset < 0 ? '-' : '+') +
            QStringLiteral("%1:%2")
                .arg(minutes / 60, 2, 10, QLatin1Char('0'))
                .arg(minutes % 60, 2, 10, QLatin1Char('0')))
        .toStdString();
}

Trelvon::BAResultByTime placeOnBuckets(const Trelvon::BAResultByTime& answer,
                                       const std::vector<PeriodBucket>& buckets, TimeBucket kind,
                                       size_t* outside)
{
    Trelvon::BAResultByTime placed;
    placed.strTimeSpanType = timeSpanTypeOf(kind);
    placed.nCleanedTexts = answer.nCleanedTexts;
    placed.vecTimeResult.reserve(buckets.size());
    // Each bucket gets an entry up front, so one without events stays in the result with empty
    // counts and positions match those of `buckets`.
    for (const PeriodBucket& b : buckets)
        placed.vecTimeResult.push_back({localTimeText(b.start), {}});
    size_t missed = 0;
    for (const Trelvon::BAResultEventType& in : answer.vecTimeResult) {
        const QDateTime t = QDateTime::fromString(QString::fromStdString(in.strTime), Qt::ISODate);
        // This is the first bucket that starts after t, so the one before it is the candidate; a
        // time exactly on a boundary goes to the bucket that starts there.
        const auto after =
            std::upper_bound(buckets.begin(), buckets.end(), t,
                             [](const QDateTime& at, const PeriodBucket& b) { return at < b.start; });
        // The order matters: the test for begin() keeps after - 1 within the list, also when
        // `buckets` is empty. The last test catches times past the candidate's end.
        if (!t.isValid() || after == buckets.begin() || !(t < (after - 1)->end)) {
            ++missed;
            continue;
        }
        // Adds rather than assigns, since up to seven daily answers fall into one week.
        addCounts(placed.vecTimeResult[static_cast<size_t>(after - buckets.begin()) - 1].mapEventCount,
                  in.mapEventCount);
    }
    if (outside)
        *outside = missed;
    return placed;
}

} // namespace EventDashboard
