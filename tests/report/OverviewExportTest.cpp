// The site overview's files read back: CSV parsed as RFC 4180, PDF pages counted and their text
// extracted, PNG loaded; a failed export leaves no file.
#include "CsvReader.h"

#include "EventDashboard/catalogue/EventTypeCatalogue.h"
#include "EventDashboard/ui/OverviewExporter.h"
#include "Mirsk/ErrorPairs.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using EventDashboard::COverviewExporter;
using EventDashboard::DeviceRow;
using EventDashboard::DeviceRowState;
using EventDashboard::SiteOverview;

namespace {

// Fixed local time that the expected texts derive from: with seven days ending on this date the
// period starts on 2026-12-17, and a fetch one hour earlier reads 08:30.
const QDateTime kNow(QDate(2026, 12, 23), QTime(9, 30, 15));

// Builds a row that answered. An empty `previous` means the earlier count is unknown, which
// differs from 0. The six fixed entries of `perDay` add up to 23 whatever `total` is, so a check
// must not expect the two to agree.
DeviceRow figures(const char* name, std::int64_t total, std::optional<std::int64_t> previous,
                  std::int64_t today, const char* topType, const QDateTime& fetched = kNow)
{
    DeviceRow row;
    row.deviceId = std::string("guid-") + name;
    row.name = QString::fromUtf8(name);
    row.state = DeviceRowState::Current;
    row.fetched = fetched;
    row.total = total;
    row.previous = previous;
    row.today = today;
    row.topType = topType;
    row.perDay = {1, 4, 0, 7, 2, 9, today};
    return row;
}

// Leaves the figures and the fetch time at their defaults; the CSV test expects empty cells for
// them, not zeros.
DeviceRow failed(const char* name, DeviceRowState state, Vorlek::Error::ErrorCode code)
{
    DeviceRow row;
    row.deviceId = std::string("guid-") + name;
    row.name = QString::fromUtf8(name);
    row.state = state;
    row.failure.code = code;
    return row;
}

// Five devices: two current (one name that needs quoting), one gone stale after answering the
// round before, one refusing the password, one stopped that never answered.
SiteOverview sampleOverview()
{
    SiteOverview overview;
    overview.period = EventDashboard::CStatsPeriod::endingAt(kNow, true);
    overview.rows.push_back(figures("Gate \"North\", main", 120, 100, 9, "linedetection"));
    overview.rows.push_back(figures("Yard", 30, 40, 2, "parking"));
    // Keeps its figures of 08:30:15 and carries a failure as well, so it counts in the site's sums
    // (165, 155 and 12) and also among the devices that are not current.
    DeviceRow stale = figures("Lobby", 15, 15, 1, "loitering", kNow.addSecs(-3600));
    stale.state = DeviceRowState::Stale;
    stale.failure.code = {Mirsk::Error::kTransport, Mirsk::Error::kTimedOut};
    overview.rows.push_back(stale);
    overview.rows.push_back(failed("Dock", DeviceRowState::WrongPassword,
                                   {Mirsk::Error::kHttpStatus, Mirsk::Error::kUnauthorized}));
    overview.rows.push_back(failed("Roof", DeviceRowState::Unreachable,
                                   {Mirsk::Error::kTransport, Mirsk::Error::kCouldNotConnect}));
    return overview;
}

// A file that cannot be opened gives an empty string, the same as an empty file; the checks on the
// content then fail.
QString readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Blocks until the program ends, for 30 seconds at most. A program that does not start, runs too
// long or exits with a code other than 0 gives an empty string, so a caller sees missing text and
// no separate error.
QString tool(const char* program, const QStringList& args)
{
    QProcess process;
    process.start(QString::fromLatin1(program), args);
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Reads the count from a line such as "Pages:   3", which gives 3. Without such a line it returns
// -1, which no expected page count matches.
int pdfPages(const QString& path)
{
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)"))
            .match(tool(EVENTDASH_PDFINFO, {path}));
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

class OverviewExportTest : public ::testing::Test
{
protected:
    // The default locale is set for the whole process, so month names such as "Dec" do not follow
    // the machine's settings. A failed assertion here keeps the test's body from running.
    void SetUp() override
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        ASSERT_TRUE(dir.isValid());
    }
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    // gtest builds a new fixture for each test, so tests do not see one another's files; the
    // folder goes when the fixture is destroyed.
    QTemporaryDir dir;
};

} // namespace

TEST_F(OverviewExportTest, CsvHasTheHeadTheDevicesAndTheSiteTotal)
{
    const SiteOverview overview = sampleOverview();
    QString error;
    ASSERT_TRUE(COverviewExporter::writeCsv(overview, path("site.csv"), error))
        << error.toStdString();
    const QString text = readAll(path("site.csv"));
    // Looked for in the raw text, because parsing removes the quoting: the comma forces quotes
    // round the field, and the quotes inside it are doubled.
    EXPECT_TRUE(text.contains(QStringLiteral("\"Gate \"\"North\"\", main\""))) << "RFC 4180";
    csvtest::Records records;
    ASSERT_TRUE(csvtest::parseCsv(text, records));
    // The head is the section with an empty name; the devices and the site total form the section
    // "Devices".
    const auto parts = csvtest::sections(records);
    ASSERT_EQ(parts.size(), 2u);

    // The site's previous period is that of the three devices with figures: 100 + 40 + 15.
    const csvtest::Records& head = parts.at(QString());
    ASSERT_EQ(head.size(), 5u);
    EXPECT_EQ(head[0], (QStringList{"From", "2026-12-17"}));
    EXPECT_EQ(head[1], (QStringList{"To", "2026-12-23"}));
    // 165 against 155 is 6.45 % more, shown as 6 %.
    EXPECT_EQ(head[2], (QStringList{"Total", "165", "▲ 6 % vs the same time 7 days earlier"}));
    EXPECT_EQ(head[3], (QStringList{"Today", "12"}));
    // Three of the five rows: Lobby counts here although its figures are part of the total.
    EXPECT_EQ(head[4], (QStringList{"Not current", "3", "5"}));

    const csvtest::Records& devices = parts.at(QStringLiteral("Devices"));
    // The titles, five devices and the site total.
    ASSERT_EQ(devices.size(), 7u);
    EXPECT_EQ(devices[0], (QStringList{"Device", "State", "Events", "Previous period", "Trend",
                                       "Today", "Most frequent type", "Fetched", "Reason"}));
    // `topKey` is a catalogue key, compared through its display name. `reason` says whether the
    // cell is filled; the wording is checked in EachFailedRowSaysWhy.
    struct Expected
    {
        const char* name;
        const char* state;
        const char* events;
        const char* previous;
        const char* trend;
        const char* today;
        const char* topKey;
        QDateTime fetched;
        bool reason;
    };
    // Trends are relative to the previous count: (120 - 100) / 100 is 20 % up, (30 - 40) / 40 is
    // 25 % down. The order is that of the overview's rows.
    const Expected expected[] = {
        {"Gate \"North\", main", "current", "120", "100", "▲ 20 % vs the same time 7 days earlier",
         "9", "linedetection", kNow, false},
        {"Yard", "current", "30", "40", "▼ 25 % vs the same time 7 days earlier", "2", "parking",
         kNow, false},
        {"Lobby", "stale", "15", "15", "no change", "1", "loitering", kNow.addSecs(-3600), true},
        {"Dock", "wrong-password", "", "", "", "", "", QDateTime(), true},
        {"Roof", "unreachable", "", "", "", "", "", QDateTime(), true},
    };
    for (size_t i = 0; i < std::size(expected); ++i) {
        const Expected& e = expected[i];
        const QStringList& row = devices[i + 1];
        SCOPED_TRACE(e.name);
        // Fatal, because the checks below index up to row[8].
        ASSERT_EQ(row.size(), 9);
        EXPECT_EQ(row[0], QString::fromUtf8(e.name));
        EXPECT_EQ(row[1], QLatin1String(e.state));
        EXPECT_EQ(row[2], QLatin1String(e.events));
        EXPECT_EQ(row[3], QLatin1String(e.previous));
        EXPECT_EQ(row[4], QString::fromUtf8(e.trend));
        EXPECT_EQ(row[5], QLatin1String(e.today));
        EXPECT_EQ(row[6], EventDashboard::getEventTypeName(QLatin1String(e.topKey)));
        // The pattern demands an offset, since a time without one would be read back as local and
        // still equal `e.fetched`. The offset itself is the machine's, so Z and both signs are
        // accepted; the hour is 08 or 09.
        if (e.fetched.isValid()) {
            EXPECT_TRUE(row[7].contains(QRegularExpression(
                QStringLiteral("^2026-12-23T0\\d:30:15(Z|[+-]\\d\\d:\\d\\d)$"))))
                << row[7].toStdString();
            EXPECT_EQ(QDateTime::fromString(row[7], Qt::ISODate), e.fetched)
                << "a stale row gives the time of its figures";
        } else {
            EXPECT_EQ(row[7], QString());
        }
        EXPECT_EQ(row[8].isEmpty(), !e.reason) << row[8].toStdString();
    }
    EXPECT_EQ(devices[6], (QStringList{"Site total", "", "165", "155",
                                       "▲ 6 % vs the same time 7 days earlier", "12", "", "", ""}));
}

// Each failure's reason names its own cause: a row that says "failed" for every device would tell
// the operator nothing.
TEST_F(OverviewExportTest, EachFailedRowSaysWhy)
{
    // Rows 2, 3 and 4 are Lobby (timed out), Dock (password refused) and Roof (no connection).
    const SiteOverview overview = sampleOverview();
    const QString timedOut = COverviewExporter::reasonText(overview.rows[2]);
    const QString refused = COverviewExporter::reasonText(overview.rows[3]);
    const QString stopped = COverviewExporter::reasonText(overview.rows[4]);
    EXPECT_FALSE(timedOut.isEmpty());
    EXPECT_FALSE(refused.isEmpty());
    EXPECT_FALSE(stopped.isEmpty());
    EXPECT_NE(timedOut, refused);
    EXPECT_NE(refused, stopped);
    EXPECT_NE(timedOut, stopped);
    EXPECT_TRUE(refused.contains(QStringLiteral("password"), Qt::CaseInsensitive))
        << refused.toStdString();

    DeviceRow noPassword;
    noPassword.name = QStringLiteral("New");
    noPassword.state = DeviceRowState::NoPassword;
    EXPECT_TRUE(COverviewExporter::reasonText(noPassword).contains(QStringLiteral("password")))
        << "no error pair: the state alone says why";
    EXPECT_EQ(COverviewExporter::reasonText(overview.rows[0]), QString());

    EXPECT_EQ(COverviewExporter::stateText(overview.rows[0]), QStringLiteral("Current"));
    EXPECT_EQ(COverviewExporter::stateText(overview.rows[4]), QStringLiteral("Cannot be reached"));
    // 09:30:15 less an hour, without the seconds.
    EXPECT_EQ(COverviewExporter::stateText(overview.rows[2]),
              QStringLiteral("Stale; figures of 23 Dec 2026 08:30"));
}

// Without every device's previous period the site has no trend: a sum over some would pass for
// the site's.
TEST_F(OverviewExportTest, SiteTrendNeedsEveryPreviousPeriod)
{
    SiteOverview overview = sampleOverview();
    // Yard's count of 30 stays in the total; its missing previous count empties that cell and the
    // site's.
    overview.rows[1].previous.reset();
    csvtest::Records records;
    ASSERT_TRUE(csvtest::parseCsv(COverviewExporter::toCsv(overview), records));
    const auto parts = csvtest::sections(records);
    EXPECT_EQ(parts.at(QString())[2], (QStringList{"Total", "165", "trend unavailable"}));
    // Row 2 is Yard, after the titles and the gate; column 3 is the previous period and column 4
    // the trend.
    EXPECT_EQ(parts.at(QStringLiteral("Devices"))[2][3], QString());
    EXPECT_EQ(parts.at(QStringLiteral("Devices"))[2][4], QStringLiteral("trend unavailable"));
    EXPECT_EQ(parts.at(QStringLiteral("Devices")).back()[3], QString());
}

TEST_F(OverviewExportTest, PdfHasTheTableAndTheReasons)
{
    const SiteOverview overview = sampleOverview();
    QString error;
    ASSERT_TRUE(COverviewExporter::write(overview, path("site.pdf"), error)) << error.toStdString();
    // Checked before the skip, so the format is tested without poppler too. The signature is ASCII
    // and survives decoding the binary file as UTF-8.
    ASSERT_TRUE(readAll(path("site.pdf")).startsWith(QStringLiteral("%PDF-")));
    if (QLatin1String(EVENTDASH_PDFTOTEXT).isEmpty() || QLatin1String(EVENTDASH_PDFINFO).isEmpty())
        GTEST_SKIP() << "poppler-utils (scripts/install-deps) is not installed";
    EXPECT_EQ(pdfPages(path("site.pdf")), 1);
    EXPECT_TRUE(tool(EVENTDASH_PDFINFO, {path("site.pdf")})
                    .contains(QRegularExpression(QStringLiteral("Page size:\\s+842(\\.\\d+)? x 595"))))
        << "A4 across";
    // Collapsing whitespace lets a phrase match even where the page breaks it over two lines; the
    // reason text below gets the same treatment.
    const QString text = tool(EVENTDASH_PDFTOTEXT, {"-layout", path("site.pdf"), "-"})
                             .simplified();
    for (const DeviceRow& row : overview.rows)
        EXPECT_TRUE(text.contains(row.name)) << row.name.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Site total: 165"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Devices that did not answer")));
    EXPECT_TRUE(text.contains(QStringLiteral("Roof: Cannot be reached")));
    EXPECT_TRUE(text.contains(QStringLiteral("Dock: Wrong password")));
    EXPECT_TRUE(text.contains(COverviewExporter::reasonText(overview.rows[4]).simplified()))
        << "the reason in full, not cut to a table cell";
}

// A site of many devices continues its table on further pages, each under the column titles.
TEST_F(OverviewExportTest, PdfOfManyDevicesContinuesOnFurtherPages)
{
    if (QLatin1String(EVENTDASH_PDFTOTEXT).isEmpty() || QLatin1String(EVENTDASH_PDFINFO).isEmpty())
        GTEST_SKIP() << "poppler-utils (scripts/install-deps) is not installed";
    SiteOverview overview = sampleOverview();
    // Keeps the two current rows, so the page count comes from the table and no list of failures
    // adds to it: 152 rows in all.
    overview.rows.resize(2);
    for (int i = 0; i < 150; ++i)
        overview.rows.push_back(
            figures(QStringLiteral("Camera %1").arg(i, 3, 10, QLatin1Char('0')).toUtf8().constData(),
                    i, i, 0, "parking"));
    QString error;
    ASSERT_TRUE(COverviewExporter::writePdf(overview, path("many.pdf"), error));
    const int pages = pdfPages(path("many.pdf"));
    EXPECT_GE(pages, 3);
    // With -1 pages the loop does not run; the check above has already failed by then.
    for (int page = 1; page <= pages; ++page) {
        const QString text = tool(EVENTDASH_PDFTOTEXT,
                                  {"-layout", "-f", QString::number(page), "-l",
                                   QString::number(page), path("many.pdf"), "-"});
        SCOPED_TRACE(page);
        EXPECT_TRUE(text.contains(QStringLiteral("Most frequent type")));
    }
    const QString all = tool(EVENTDASH_PDFTOTEXT, {"-layout", path("many.pdf"), "-"});
    EXPECT_TRUE(all.contains(QStringLiteral("Camera 000")));
    EXPECT_TRUE(all.contains(QStringLiteral("Camera 149")));
}

TEST_F(OverviewExportTest, PngHasARowPerDeviceWithItsStateColour)
{
    const SiteOverview overview = sampleOverview();
    QString error;
    ASSERT_TRUE(COverviewExporter::write(overview, path("site.png"), error)) << error.toStdString();
    const QImage image(path("site.png"));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.width(), 2200);
    // Six rows instead of five, the sixth a copy of the first.
    const QImage bigger = COverviewExporter::picture([] {
        SiteOverview more = sampleOverview();
        more.rows.push_back(more.rows[0]);
        return more;
    }());
    EXPECT_GT(bigger.height(), image.height()) << "one row more, a taller picture";

    // The state dots: green for a current row, red for a failed one, in the state column.
    int green = 0;
    int red = 0;
    // Searches a strip 100 pixels wide over the full height. A pixel counts when its colour
    // matches exactly, so blended pixels on a dot's edge are left out; more than 20 matches are
    // enough.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 400; x < 500; ++x) {
            const QColor c = image.pixelColor(x, y);
            green += c == QColor(0x18, 0x80, 0x38) ? 1 : 0;
            red += c == QColor(0xc5, 0x22, 0x1f) ? 1 : 0;
        }
    EXPECT_GT(green, 20);
    EXPECT_GT(red, 20);
}

// Hundreds of devices at print resolution would be hundreds of megabytes: one pixel per point.
TEST_F(OverviewExportTest, PngOfHundredsOfDevicesStaysSmall)
{
    SiteOverview overview;
    overview.period = EventDashboard::CStatsPeriod::endingAt(kNow, true);
    for (int i = 0; i < 500; ++i)
        overview.rows.push_back(figures("Camera", i, i, 0, "parking"));
    const QImage image = COverviewExporter::picture(overview);
    EXPECT_EQ(image.width(), 1100);
    // At four bytes a pixel and 1100 pixels across, the limit allows a picture about 23,800 pixels
    // high.
    EXPECT_LT(image.sizeInBytes(), 100 * 1024 * 1024);
}

TEST_F(OverviewExportTest, AFailedWriteLeavesNoFile)
{
    const SiteOverview overview = sampleOverview();
    // The first three cases fail on the folder, once per format; the last has a valid folder and
    // fails on its extension.
    struct Case
    {
        const char* name;
        QString file;
    };
    const Case cases[] = {
        {"folder missing", path("missing/site.csv")},
        {"folder missing, pdf", path("missing/site.pdf")},
        {"folder missing, png", path("missing/site.png")},
        {"unknown extension", path("site.txt")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        EXPECT_FALSE(COverviewExporter::write(overview, c.file, error));
        EXPECT_FALSE(error.isEmpty());
        // The message has to name the full path, so that the reader sees which file was meant.
        EXPECT_TRUE(error.contains(c.file)) << error.toStdString();
        EXPECT_FALSE(QFileInfo::exists(c.file));
    }
}
