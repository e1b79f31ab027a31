// The dashboard's export read back: CSV parsed as RFC 4180, PDF text extracted with pdftotext,
// PNG loaded; a failed export leaves no file.
#include "CsvReader.h"

#include "EventDashboard/ui/ChartPalette.h"
#include "EventDashboard/ui/DashboardExporter.h"
#include "EventDashboard/ui/DashboardModel.h"
#include "Trelvon/BARecords.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QWidget>

#include "Zentora/LineChartWithZoom.h"

#include <gtest/gtest.h>

#include <algorithm>

using EventDashboard::CDashboardExporter;
using EventDashboard::CDashboardModel;

namespace {

// A fixed Wednesday, so the expected dates, the partial day and the weekdays do not move with the
// calendar. The seven days ending on it start on 17 Dec.
const QDate kToday(2026, 12, 23);
// Its quotes and its comma both force quoting in a CSV field.
const QString kDevice = QStringLiteral("Gate \"North\", main");

QString isoText(const QDate& date)
{
    return date.toString(Qt::ISODate);
}

// The start of a day in the form the answers use: 6 gives 2026-12-17T00:00:00+01:00. The offset is
// fixed at the winter one, which fits the December days asked for here.
std::string dayText(int daysAgo)
{
    return kToday.addDays(-daysAgo).toString(Qt::ISODate).toStdString() + "T00:00:00+01:00";
}

Trelvon::BAResultTask task(const std::string& id, const std::string& name,
                           const Trelvon::EventCountMap& counts)
{
    Trelvon::BAResultTask t;
    t.strTaskID = id;
    t.strTaskName = name;
    t.mapEventCount = counts;
    return t;
}

// Two types over a week, a task with a name that needs quoting and many plain ones, and a
// previous period for the trend.
CDashboardModel sampleModel(int extraTasks = 0)
{
    // Only three of the seven days get a bucket, so the other four test that missing days are
    // filled with zeros.
    Trelvon::BAResultByTime byTime;
    for (int daysAgo : {6, 2, 0}) {
        Trelvon::BAResultEventType bucket;
        bucket.strTime = dayText(daysAgo);
        // Makes each day's figures tell which day it is: 6 days ago gives 16 and 6, 2 days ago 12
        // and 2, today 10 and 0.
        bucket.mapEventCount = {{"linedetection", 10 + daysAgo}, {"parking", daysAgo}};
        byTime.vecTimeResult.push_back(bucket);
    }
    Trelvon::BAResultByEventType byType;
    // 1234 is not the sum of the days, which is 16 + 12 + 10 = 38. An expected total of 1242
    // therefore shows that it comes from this answer and not from the buckets.
    byType.mapEventCount = {{"linedetection", 1234}, {"parking", 8}};
    Trelvon::BAResultByEventType previous;
    previous.mapEventCount = {{"linedetection", 1000}, {"parking", 8}};
    Trelvon::BAResultByTask byTask;
    // The first name holds a comma, quotes and a line break, the characters that make a CSV field
    // need quotes.
    byTask.vecTaskResult = {task("t-1", "Süd, \"Tor\"\nzwei", {{"parking", 8}}),
                            task("t-2", "Lobby", {{"linedetection", 1234}})};
    // Camera i has i + 1 events, so a row read back can be checked as a pair of name and count.
    // These events are not added to the answer by type, and the total stays 1242.
    for (int i = 0; i < extraTasks; ++i)
        byTask.vecTaskResult.push_back(
            task("x-" + std::to_string(i), "Camera " + std::to_string(i), {{"parking", i + 1}}));
    SetupParameters param;
    param.ID = "dev-1";
    param.EventTypes = "linedetection,parking,";
    param.Is7days = true;
    // Fetched at 09:30:15 on the last day of the period, which makes that day partial and cuts the
    // comparison at the same time of day.
    return CDashboardModel::build(byTime, byType, byTask, param, kToday,
                                  QDateTime(kToday, QTime(9, 30, 15)), &previous);
}

// The text of one page, counted from 1, or of the whole document for 0. A failure gives an empty
// string, so a caller's search for a text then fails instead of passing unnoticed.
QString pdfText(const QString& path, int page = 0)
{
    QProcess process;
    QStringList args{QStringLiteral("-layout")};
    if (page > 0)
        args << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l")
             << QString::number(page);
    args << path << QStringLiteral("-");
    process.start(QStringLiteral(EVENTDASH_PDFTOTEXT), args);
    // False on a timeout and also when the program could not be started.
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Each test writes into a temporary directory of its own, which goes away with the fixture, so a
// file left by one test cannot satisfy another.
class ExportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Fixes the PDF's number and date forms, such as 1,234 and 12/17/26. The CSV is expected
        // to keep plain digits and ISO dates under the same locale.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        ASSERT_TRUE(dir.isValid());
    }
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    QTemporaryDir dir;
};

} // namespace

// The file is read back from disk and taken apart by an independent parser, so quoting and line
// ends are tested by what a reader gets and not only by comparing text.
TEST_F(ExportTest, CsvHasTheHeadAndThreeSectionsAsRfc4180)
{
    const CDashboardModel model = sampleModel();
    QString error;
    ASSERT_TRUE(CDashboardExporter::writeCsv(model, kDevice, path("week.csv"), error))
        << error.toStdString();
    QFile file(path("week.csv"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // Looked for in the raw bytes, before decoding could hide a mark.
    EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF")) << "plain UTF-8, no byte order mark";
    const QString text = QString::fromUtf8(bytes);
    EXPECT_TRUE(text.contains(QStringLiteral("\"Süd, \"\"Tor\"\"\nzwei\"")))
        << "quoted as RFC 4180";

    csvtest::Records records;
    ASSERT_TRUE(csvtest::parseCsv(text, records));
    // Being const, the map is read with at(), which throws for a section that is absent instead of
    // adding an empty one.
    const auto parts = csvtest::sections(records);
    // The head, by type, by day, by task, and by weekday and hour (here without counts by hour).
    ASSERT_EQ(parts.size(), 5u);

    const csvtest::Records& head = parts.at(QString());
    // Six records, as no count here is at the limit; with a cut count a Note record follows as the
    // seventh.
    ASSERT_EQ(head.size(), 6u);
    EXPECT_EQ(head[0], (QStringList{"Device", kDevice}));
    EXPECT_EQ(head[1], (QStringList{"From", "2026-12-17"}));
    EXPECT_EQ(head[2], (QStringList{"To", "2026-12-23"}));
    ASSERT_EQ(head[3].size(), 2);
    EXPECT_EQ(head[3][0], QStringLiteral("Fetched"));
    // No zone is set for these tests, so the offset depends on the machine. The pattern accepts
    // any, and the comparison below checks the instant itself.
    EXPECT_TRUE(head[3][1].contains(
        QRegularExpression(QStringLiteral("^2026-12-23T09:30:15(Z|[+-]\\d\\d:\\d\\d)$"))))
        << head[3][1].toStdString();
    EXPECT_EQ(QDateTime::fromString(head[3][1], Qt::ISODate), model.fetchTime())
        << "the same instant, with its offset";
    // The same stretch of the clock a week earlier: 10 Dec 00:00 to 16 Dec 09:30:15.
    ASSERT_EQ(head[4].size(), 3);
    EXPECT_EQ(head[4][0], QStringLiteral("Compared with"));
    EXPECT_EQ(QDateTime::fromString(head[4][1], Qt::ISODate),
              QDateTime(kToday.addDays(-13), QTime(0, 0)));
    EXPECT_EQ(QDateTime::fromString(head[4][2], Qt::ISODate),
              QDateTime(kToday.addDays(-7), QTime(9, 30, 15)));
    // The earlier period had 1000 + 8 = 1008 events, and 1242 / 1008 is about 1.23, hence 23 %.
    EXPECT_EQ(head[5], (QStringList{"Total", "1242", "▲ 23 % vs the same time 7 days earlier"}));

    const csvtest::Records& types = parts.at(QStringLiteral("Events by type"));
    ASSERT_EQ(types.size(), 3u);
    EXPECT_EQ(types[0], (QStringList{"Event type", "Key", "Events", "Previous period", "Trend"}));
    // The rows follow the model's typeRows(), where parking comes first though it has fewer
    // events. The shown name is taken from the model, so only the key is fixed here.
    EXPECT_EQ(types[1], (QStringList{model.typeRows()[0].name, "parking", "8", "8", "no change"}));
    EXPECT_EQ(types[2], (QStringList{model.typeRows()[1].name, "linedetection", "1234", "1000",
                                     "▲ 23 % vs the same time 7 days earlier"}));

    const csvtest::Records& days = parts.at(QStringLiteral("Events by day"));
    // A title record and one for each of the seven days, so days[i] is 7 - i days before kToday.
    ASSERT_EQ(days.size(), 8u);
    EXPECT_EQ(days[0], (QStringList{"Date"} + model.keyNames() +
                        QStringList{"Total", "Partial", "Unusual"}));
    // Six days ago: 10 + 6 = 16 and 6, together 22.
    EXPECT_EQ(days[1], (QStringList{"2026-12-17", "16", "6", "22", "", ""}));
    EXPECT_EQ(days[2], (QStringList{"2026-12-18", "0", "0", "0", "", ""}))
        << "a day without a bucket";
    EXPECT_EQ(days[5], (QStringList{"2026-12-21", "12", "2", "14", "", ""}));
    EXPECT_EQ(days[7], (QStringList{"2026-12-23", "10", "0", "10", "partial", ""}))
        << "fetched at 09:30: the day was not over";

    const csvtest::Records& tasks = parts.at(QStringLiteral("Events by task"));
    // The tasks are not sorted by count: the one with 8 events stands before the one with 1234.
    ASSERT_EQ(tasks.size(), 3u);
    EXPECT_EQ(tasks[0], (QStringList{"Task", "Task ID", "Events", "Most frequent event type"}));
    EXPECT_EQ(tasks[1], (QStringList{"Süd, \"Tor\"\nzwei", "t-1", "8", model.typeRows()[0].name}));
    EXPECT_EQ(tasks[2], (QStringList{"Lobby", "t-2", "1234", model.typeRows()[1].name}));
}

// A count at 2,147,483,647 may have been cut by the device's answer: marked in every section of
// the CSV and in the PDF, and the 64-bit total says it is a least count too.
TEST_F(ExportTest, CutCountsAreMarkedInCsvAndPdf)
{
    Trelvon::BAResultByTime byTime;
    Trelvon::BAResultEventType bucket;
    // Yesterday, so the cut count lies on a day that is over and is not mixed up with today's
    // partial mark.
    bucket.strTime = dayText(1);
    // The limit is the largest signed 32-bit number. The second type stays small, to show that
    // only the sums it shares with the cut count are marked.
    bucket.mapEventCount = {{"linedetection", 2147483647}, {"parking", 2}};
    byTime.vecTimeResult.push_back(bucket);
    Trelvon::BAResultByEventType byType;
    byType.mapEventCount = {{"linedetection", 2147483647}, {"parking", 5}};
    Trelvon::BAResultByTask byTask;
    byTask.vecTaskResult = {task("t-1", "Gate", {{"linedetection", 2147483647}}),
                            task("t-2", "Yard", {{"parking", 5}})};
    SetupParameters param;
    param.EventTypes = "linedetection,parking,";
    const CDashboardModel model = CDashboardModel::build(byTime, byType, byTask, param, kToday,
                                                         QDateTime(kToday, QTime(9, 0)));
    EXPECT_TRUE(model.totalClamped());
    // 2147483647 + 5; a signed 32-bit sum could not hold it.
    EXPECT_EQ(model.total(), int64_t{2147483652}) << "64-bit, no wrap";

    QString error;
    ASSERT_TRUE(CDashboardExporter::writeCsv(model, kDevice, path("cut.csv"), error));
    QFile file(path("cut.csv"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    csvtest::Records records;
    ASSERT_TRUE(csvtest::parseCsv(QString::fromUtf8(file.readAll()), records));
    const auto parts = csvtest::sections(records);
    const csvtest::Records& head = parts.at(QString());
    // Only the first two fields are compared, as what may follow the total is not the matter here.
    EXPECT_EQ(head.at(5).mid(0, 2), (QStringList{"Total", ">=2147483652"}));
    EXPECT_EQ(head.at(6).value(0), QStringLiteral("Note"));
    const csvtest::Records& types = parts.at(QStringLiteral("Events by type"));
    EXPECT_EQ(types.at(1).value(2), QStringLiteral("5")) << "parking, exact";
    EXPECT_EQ(types.at(2).value(2), QStringLiteral(">=2147483647"));
    const csvtest::Records& days = parts.at(QStringLiteral("Events by day"));
    // The day's total, 2147483647 + 2, contains a cut count and so is a least count itself, while
    // the 2 beside it is exact.
    EXPECT_EQ(days.at(6).mid(0, 4),
              (QStringList{isoText(kToday.addDays(-1)), ">=2147483647", "2", ">=2147483649"}));
    EXPECT_EQ(days.at(5).mid(1, 3), (QStringList{"0", "0", "0"})) << "other days are exact";
    const csvtest::Records& tasks = parts.at(QStringLiteral("Events by task"));
    EXPECT_EQ(tasks.at(1).value(2), QStringLiteral(">=2147483647"));
    EXPECT_EQ(tasks.at(2).value(2), QStringLiteral("5"));

    // Returns instead of skipping, so the test still counts as passed for the CSV half done above.
    if (QString::fromLatin1(EVENTDASH_PDFTOTEXT).isEmpty())
        return;
    // A blank picture is enough for both charts, since only the report's text is read.
    QImage chart(400, 200, QImage::Format_RGB32);
    chart.fill(Qt::white);
    ASSERT_TRUE(CDashboardExporter::writePdf(model, kDevice, chart, chart, path("cut.pdf"), error));
    const QString text = pdfText(path("cut.pdf"));
    // The PDF writes the sign ≥ and groups the digits, where the CSV has >= and plain digits for
    // the same number.
    EXPECT_TRUE(text.contains(QStringLiteral("Total: ≥ 2,147,483,652"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("the most the device's answer can express")));
    // The pattern allows any run of spaces, because the distance between two columns depends on
    // the layout.
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Gate\\s+≥ 2,147,483,647"))));
    EXPECT_TRUE(text.contains(QStringLiteral("so far (until 09:00)"))) << "today is partial";
}

TEST_F(ExportTest, PdfReportHoldsTheFiguresAndContinuesTheTaskTable)
{
    if (QString::fromLatin1(EVENTDASH_PDFTOTEXT).isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    const CDashboardModel model = sampleModel(120);
    QImage chart(800, 300, QImage::Format_RGB32);
    chart.fill(Qt::darkBlue);
    QString error;
    ASSERT_TRUE(CDashboardExporter::writePdf(model, kDevice, chart, chart, path("week.pdf"), error))
        << error.toStdString();

    // Only page 1 is read: the head, the types and the start of the task table all have to be
    // there.
    const QString first = pdfText(path("week.pdf"), 1);
    for (const QString& expected :
         {QStringLiteral("Event Dashboard report"), QStringLiteral("Device: ") + kDevice,
          QStringLiteral("Period: 12/17/26 to 12/23/26 (7 days)"),
          QStringLiteral("Total: 1,242 (▲ 23 % vs the same time 7 days earlier)"),
          QStringLiteral("Events by type"), QStringLiteral("Lobby")}) {
        SCOPED_TRACE(expected.toStdString());
        EXPECT_TRUE(first.contains(expected)) << first.toStdString();
    }
    // The count and its trend must stand in the same row, so they are searched as one pattern.
    EXPECT_TRUE(first.contains(QRegularExpression(QStringLiteral("1,234\\s+▲ 23 %"))));

    // 122 task rows do not fit one page: the table goes on, its titles repeated.
    const QString all = pdfText(path("week.pdf"));
    EXPECT_GE(all.count(QLatin1Char('\f')), 2) << "at least three pages";
    // pdftotext ends each page with a form feed, so their number is also the number of the last
    // page.
    const QString last = pdfText(path("week.pdf"), all.count(QLatin1Char('\f')));
    // A column title of the task table, found on the last page only if the titles are repeated
    // there.
    EXPECT_TRUE(last.contains(QStringLiteral("Most frequent event type")));
    EXPECT_TRUE(last.contains(QRegularExpression(QStringLiteral("Camera 119\\s+120"))));
    // Samples the rows from Camera 0 to Camera 119, as 7 × 17 = 119, to find tasks lost where one
    // page ends and the next begins.
    for (int i = 0; i < 120; i += 17) {
        SCOPED_TRACE(i);
        // The white space after the count ends the number; without it the 1 of Camera 0 would also
        // be found in a 12.
        EXPECT_TRUE(all.contains(
            QRegularExpression(QStringLiteral("Camera %1\\s+%2\\s").arg(i).arg(i + 1))));
    }
}

// The report's chart pictures are for paper: dark labels and grid on white, though the window
// around the chart is themed dark; the chart on screen keeps its dark theme.
TEST_F(ExportTest, ChartPictureForPaperHasDarkTextOnWhite)
{
    // The same colours as in the style sheet below, #c5cad3 and #9aa3b2. Both places must change
    // together.
    const QColor screenText(0xc5, 0xca, 0xd3);
    const QColor screenTitle(0x9a, 0xa3, 0xb2);
    QWidget window;
    window.setObjectName(QStringLiteral("dashboard"));
    window.setStyleSheet(QStringLiteral(
        "#dashboard { background-color: #1b1f27; }"
        " #m_pWidLineChart { color: #c5cad3; font-size: 12px; qproperty-titleColor: #9aa3b2;"
        " qproperty-gridColor: rgba(255, 255, 255, 26); }"));
    window.setAttribute(Qt::WA_StyledBackground);
    auto* layout = new QVBoxLayout(&window);
    auto* chart = new Zentora::CLineChartWithZoom(&window);
    // Has to equal the name in the style sheet's selector, or the chart would not get the dark
    // theme at all.
    chart->setObjectName(QStringLiteral("m_pWidLineChart"));
    layout->addWidget(chart);
    chart->SetXItemsByStringList({"12/21", "12/22", "12/23"});
    chart->SetXAxisTitle(QStringLiteral("Day"));
    chart->SetYAxisTitle(QStringLiteral("Events"));
    // The number returned names the line for AddLineData, which then gets one value for each of
    // the three labels.
    const int n = chart->AddLine(QStringLiteral("Intrusion"));
    for (int value : {3, 9, 5})
        chart->AddLineData(n, value);
    chart->DrawReport();
    window.resize(640, 320);
    // Showing the window applies its style sheet to the chart, so the colours can be read
    // afterwards.
    window.show();
    // Makes sure the dark theme is in force before the picture is taken; a chart that was never
    // themed would prove nothing about paper.
    ASSERT_EQ(chart->palette().color(QPalette::WindowText), screenText);

    const QImage picture = CDashboardExporter::paperPicture(*chart);
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.pixelColor(1, 1), QColor(Qt::white));
    // Labels are grey (no series colour); the screen's are pale (lightness 200), on paper dark.
    int dark = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            // A pixel whose channels differ by more than 24 belongs to a coloured line and is
            // passed over. The screen's text differs by 14 and its title by 24, so both would stay
            // in, but their lightness of about 204 and 166 is far above 110. If they were drawn
            // unchanged, their own colours would not count as dark.
            const QColor c = picture.pixelColor(x, y);
            if (std::max({c.red(), c.green(), c.blue()}) -
                    std::min({c.red(), c.green(), c.blue()}) >
                24)
                continue;
            if (c.lightness() < 110)
                ++dark;
        }
    EXPECT_GT(dark, 200) << "the labels are drawn dark";

    // Taking the picture must leave the chart on screen as it was, both its palette and the
    // colours held as properties.
    EXPECT_EQ(chart->palette().color(QPalette::WindowText), screenText);
    EXPECT_EQ(chart->property("titleColor").value<QColor>(), screenTitle);
}

TEST_F(ExportTest, PngIsThePictureGiven)
{
    QImage picture(320, 200, QImage::Format_RGB32);
    picture.fill(QColor(25, 29, 37));
    QString error;
    ASSERT_TRUE(CDashboardExporter::writePng(picture, path("dash.png"), error));
    const QImage read(path("dash.png"));
    EXPECT_EQ(read.size(), picture.size());
    // PNG loses nothing, so the colour must come back exactly and needs no tolerance.
    EXPECT_EQ(read.pixelColor(10, 10), QColor(25, 29, 37));
}

TEST_F(ExportTest, FailureWritesNothingAndSaysWhy)
{
    const CDashboardModel model = sampleModel();
    QString error;
    // The folder does not exist, and the export is expected to fail there without creating it.
    EXPECT_FALSE(CDashboardExporter::writeCsv(model, kDevice, path("missing/week.csv"), error));
    EXPECT_TRUE(error.contains(QStringLiteral("missing/week.csv"))) << error.toStdString();
    EXPECT_FALSE(QFile::exists(path("missing/week.csv")));

    // Emptied so that the message of the first failure cannot pass for that of the second.
    error.clear();
    // A null picture, so the failure lies in the data while the target path itself could be
    // written.
    EXPECT_FALSE(CDashboardExporter::writePng(QImage(), path("empty.png"), error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFile::exists(path("empty.png"))) << "no half-written file is left";

    struct Name
    {
        const char* file;
        CDashboardExporter::Format format;
    };
    // The ending counts in either case, as a.PDF shows, and it needs its dot: a file named just
    // csv has no known format.
    for (const Name& n : {Name{"a.csv", CDashboardExporter::Format::Csv},
                          Name{"a.PDF", CDashboardExporter::Format::Pdf},
                          Name{"a.png", CDashboardExporter::Format::Png},
                          Name{"a.txt", CDashboardExporter::Format::Unknown},
                          Name{"csv", CDashboardExporter::Format::Unknown}}) {
        SCOPED_TRACE(n.file);
        EXPECT_EQ(CDashboardExporter::formatOfFile(QString::fromLatin1(n.file)), n.format);
    }
}

// The tests use widgets and draw text, which needs a QApplication before any of them runs. Tests
// defined below this function run too, because gtest registers them before main starts.
int main(int argc, char** argv)
{
    // Set before the application object, which reads it when it is created. A platform chosen from
    // outside is kept; otherwise no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

namespace {

// The sample's figures with a device's counts by hour: Tuesday 14:00 the busiest.
CDashboardModel sampleWithHours()
{
    const CDashboardModel plain = sampleModel();
    Trelvon::BAResultByTime byTime;
    Trelvon::BAResultByEventType byType;
    byType.mapEventCount = {{"linedetection", 1234}, {"parking", 8}};
    // The three usual answers first; the counts by hour are added to them below as a further
    // answer.
    EventDashboard::SearchResults results =
        CDashboardModel::resultsOf(byTime, byType, Trelvon::BAResultByTask());
    Trelvon::BAResultByTime hours;
    hours.strTimeSpanType = "hour";
    // 22 Dec 2026 is a Tuesday and 21 Dec a Monday. With 40 events against 3, one cell clearly
    // gets the ramp's last step.
    hours.vecTimeResult = {{"2026-12-22T14:00:00+01:00", {{"linedetection", 40}}},
                           {"2026-12-21T09:00:00+01:00", {{"parking", 3}}}};
    // The kind is the same as for the line chart's counts, so the role is what tells the two
    // answers apart.
    results.setAnswered(EventDashboard::RequestKind::CountByTime,
                        EventDashboard::RequestRole::WeekHours, hours);
    SetupParameters param;
    param.ID = "dev-1";
    param.EventTypes = "linedetection,parking,";
    param.Is7days = true;
    return CDashboardModel::build(results, param, kToday, QDateTime(kToday, QTime(9, 30, 15)));
}

// Counts the pixels of exactly this colour from row fromY down. The mask drops the alpha byte, so
// only red, green and blue are compared. fromY must not be negative; at or past the height the
// result is 0.
int pixelsOf(const QImage& image, QRgb colour, int fromY)
{
    int n = 0;
    for (int y = fromY; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
    return n;
}

} // namespace

TEST_F(ExportTest, PictureAndPdfShowWhenEventsHappenWhereTheDeviceCountedHours)
{
    // The same device without counts by hour. Its height tells where the additional part begins in
    // the taller picture.
    const QImage without = CDashboardExporter::reportPicture(sampleModel(), kDevice);
    const CDashboardModel model = sampleWithHours();
    // Checked first, since without answered hours the comparison of the pictures would say nothing
    // about the heat map.
    ASSERT_EQ(model.weekHoursState(), CDashboardModel::WeekHoursState::Answered);
    const QImage with = CDashboardExporter::reportPicture(model, kDevice);
    EXPECT_GT(with.height(), without.height() + 200) << "the heat map under the line chart";
    const QRgb darkest =
        static_cast<QRgb>(EventDashboard::ChartPalette::heatRampForPaper().back());
    // The busiest cell, in the paper ramp's darkest step, below the line chart only.
    EXPECT_GT(pixelsOf(with, darkest, without.height() - 40), 100);
    // The counter-check: the colour does not occur at all without the heat map, so the pixels
    // found above can only come from it.
    EXPECT_EQ(pixelsOf(without, darkest, 0), 0);

    QString error;
    ASSERT_TRUE(CDashboardExporter::write(model, kDevice, path("hours.pdf"), error))
        << error.toStdString();
    const QString text = pdfText(path("hours.pdf"));
    // pdfText() gives an empty string on failure; stopping here tells that apart from a report
    // that lacks the title.
    ASSERT_FALSE(text.isEmpty()) << "pdftotext read nothing";
    EXPECT_TRUE(text.contains(QStringLiteral("When events happen, "))) << text.toStdString();
}
