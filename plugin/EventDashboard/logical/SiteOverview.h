// What the site overview shows: one row per registered device with the figures of the period
// that it answered last, and where it stands now. A plain value: the collector fills it, the
// overview's table, its exports and the report read it.
#pragma once

#include "EventDashboard/logical/NamedPeriod.h"
#include "EventDashboard/logical/SearchResults.h"
#include "EventDashboard/logical/StatsPeriod.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace EventDashboard {

// Where one device stands, in the words its row shows. The order is that of a sort by state:
// what needs someone's attention first.
enum class DeviceRowState
{
    WrongPassword, // the device refused the password; it is not sent again until another is given
    NoPassword,    // no password is known for the device
    Untrusted,     // its certificate is not trusted
    Unreachable,   // no answer: stopped, unplugged, or the time-out passed
    Failed,        // it answered with an error of its own
    Waiting,       // asked, no answer yet, and no figures of an earlier round
    Stale,         // the figures shown are of an earlier round that answered: the last one failed
                   // (failureState says how)
    Current        // the figures shown are of the last round
};

struct DeviceRow
{
    std::string deviceId;
    QString name;
    DeviceRowState state = DeviceRowState::Waiting;
    // A request for this device is in flight now (its figures may be stale meanwhile).
    bool asking = false;
    // Due, and waiting for a free place among the requests in flight.
    bool queued = false;
    // Why the last round failed for this device (its code is zero when it did not).
    SearchFailure failure{};
    // The last round's failure as a state (WrongPassword … Failed), also while the row is Stale
    // because it keeps older figures; Current when the last round did not fail.
    DeviceRowState failureState = DeviceRowState::Current;
    // Failed rounds in a row, for the back-off; the next round of this device.
    int failures = 0;
    QDateTime nextTry;

    // The last good figures, and when they were fetched (invalid: none yet).
    QDateTime fetched;
    std::int64_t total = 0;        // events of the period
    std::int64_t today = 0;        // events of the period's last local day so far
    std::optional<std::int64_t> previous; // the previous period's, when it answered
    std::vector<std::int64_t> perDay;     // the period by local day, oldest first (the sparkline)
    std::string topType;           // catalogue key of the most frequent type; empty: none

    bool hasFigures() const { return fetched.isValid(); }
    // Relative change against the previous period, in per cent; none without a previous period
    // or when it had no events.
    std::optional<double> trendPercent() const
    {
        if (!previous || *previous == 0)
            return std::nullopt;
        return 100.0 * double(total - *previous) / double(*previous);
    }
};

struct SiteOverview
{
    CStatsPeriod period;
    // The period picked for the overview; nullopt: the settings' last 7 (or 31) days.
    std::optional<PeriodChoice> choice;
    std::vector<DeviceRow> rows; // in the registry's order

    // The site's figures: the sums over the rows with figures.
    std::int64_t total() const
    {
        std::int64_t sum = 0;
        for (const DeviceRow& row : rows)
            sum += row.hasFigures() ? row.total : 0;
        return sum;
    }
    std::int64_t today() const
    {
        std::int64_t sum = 0;
        for (const DeviceRow& row : rows)
            sum += row.hasFigures() ? row.today : 0;
        return sum;
    }
    // Rows whose last round failed or has not answered yet.
    int notCurrent() const
    {
        int n = 0;
        for (const DeviceRow& row : rows)
            n += row.state == DeviceRowState::Current ? 0 : 1;
        return n;
    }
};

} // namespace EventDashboard
