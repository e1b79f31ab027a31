// The search manager's time texts under several time zones, and the date part of a time text.
#include "EventDashboard/logical/EventDashboardMgr.h"
#include "ScopedTimeZone.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

using EventDashboard::CEventSearchMgr;

namespace {

// Instants are given in UTC so that the case does not depend on how Qt caches the local zone.
QDateTime utc(int y, int mo, int d, int h, int mi, int s = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC);
}

struct RangeCase
{
    std::string name;
    std::string tz;
    QDateTime start;
    QDateTime end;
    std::string startText;
    std::string endText;
};

void PrintTo(const RangeCase& c, std::ostream* os)
{
    *os << c.name;
}

std::vector<RangeCase> rangeCases()
{
    return {
        {"Shanghai", "Asia/Shanghai", utc(2024, 3, 4, 16, 0), utc(2024, 3, 11, 8, 20, 41),
         "2024-03-05T00:00:00+08:00", "2024-03-11T16:20:41+08:00"},
        // The United States switched to daylight saving time on 10 March 2024: each text keeps its
        // own offset.
        {"NewYorkAcrossDstStart", "America/New_York", utc(2024, 3, 5, 5, 0),
         utc(2024, 3, 11, 17, 20, 41), "2024-03-05T00:00:00-05:00", "2024-03-11T13:20:41-04:00"},
        {"NewYorkAcrossDstEnd", "America/New_York", utc(2024, 10, 31, 4, 0),
         utc(2024, 11, 6, 15, 0), "2024-10-31T00:00:00-04:00", "2024-11-06T10:00:00-05:00"},
        {"KolkataHalfHour", "Asia/Kolkata", utc(2024, 3, 4, 18, 30), utc(2024, 3, 5, 7, 50),
         "2024-03-05T00:00:00+05:30", "2024-03-05T13:20:00+05:30"},
        {"StJohnsMinusHalfHour", "America/St_Johns", utc(2024, 1, 15, 3, 30),
         utc(2024, 1, 21, 12, 0), "2024-01-15T00:00:00-03:30", "2024-01-21T08:30:00-03:30"},
        {"Utc", "UTC", utc(2024, 3, 5, 0, 0), utc(2024, 3, 11, 13, 20, 41), "2024-03-05T00:00:00Z",
         "2024-03-11T13:20:41Z"},
        {"LondonWinterIsZ", "Europe/London", utc(2024, 3, 25, 0, 0), utc(2024, 3, 31, 12, 0),
         "2024-03-25T00:00:00Z", "2024-03-31T13:00:00+01:00"},
    };
}

class MakeTimeRange : public ::testing::TestWithParam<RangeCase>
{
};

TEST_P(MakeTimeRange, EachTextCarriesItsOwnOffset)
{
    const RangeCase& c = GetParam();
    ScopedTz tz(c.tz);
    std::string startText = "old", endText = "old";
    CEventSearchMgr::makeTimeRange(startText, endText, c.start, c.end);
    EXPECT_EQ(startText, c.startText);
    EXPECT_EQ(endText, c.endText);
}

INSTANTIATE_TEST_SUITE_P(SearchMgr, MakeTimeRange, ::testing::ValuesIn(rangeCases()),
                         [](const ::testing::TestParamInfo<RangeCase>& info) {
                             return info.param.name;
                         });

// The search period as the dashboard builds it (local midnight six days ago up to now) names the
// instants it was made from, whatever the zone.
TEST(SearchMgrTimeRange, LocalMidnightRoundTrips)
{
    for (const char* zone : {"Asia/Shanghai", "America/New_York", "Asia/Kolkata", "UTC"}) {
        SCOPED_TRACE(zone);
        ScopedTz tz(zone);
        const QDateTime end = utc(2024, 3, 11, 17, 20, 41);
        // Local midnight of 5 March in this zone, found with the C library so Qt's cache plays no
        // part.
        struct tm local
        {
        };
        local.tm_year = 2024 - 1900;
        local.tm_mon = 2;
        local.tm_mday = 5;
        local.tm_isdst = -1;
        const time_t midnight = mktime(&local);
        const QDateTime start = QDateTime::fromSecsSinceEpoch(midnight, Qt::UTC);
        std::string startText, endText;
        CEventSearchMgr::makeTimeRange(startText, endText, start, end);
        EXPECT_EQ(startText.substr(0, 19), "2024-03-05T00:00:00");
        EXPECT_EQ(QDateTime::fromString(QString::fromStdString(startText), Qt::ISODate)
                      .toSecsSinceEpoch(),
                  static_cast<qint64>(midnight));
        EXPECT_EQ(
            QDateTime::fromString(QString::fromStdString(endText), Qt::ISODate).toSecsSinceEpoch(),
            end.toSecsSinceEpoch());
    }
}

TEST(SearchMgrTimeRange, DateOfTime)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"2024-03-05T00:00:00+08:00", "2024-03-05"},
        {"2024-03-05T13:20:41Z", "2024-03-05"},
        {"2024-03-05", "2024-03-05"},
        {"", ""},
        {"T12:00:00", ""},
        {"2024-03-05 00:00:00", "2024-03-05 00:00:00"},
    };
    for (const auto& [text, date] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(CEventSearchMgr::getDateOfTime(text), date);
    }
}

} // namespace
