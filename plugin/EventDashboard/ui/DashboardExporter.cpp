// Writes what the dashboard shows to CSV, PNG and PDF files.
#include "EventDashboard/ui/DashboardExporter.h"
#include "Zentora/HeatMapChart.h"

#include "EventDashboard/ui/ChartPalette.h"
#include "EventDashboard/ui/EventDashboardLineChart.h"
#include "EventDashboard/ui/EventDashboardMultiBarChart.h"
#include "EventDashboard/ui/ExportParts.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QSet>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLocale>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QStringList>
#include <QWidget>

#include <algorithm>
#include <memory>

namespace EventDashboard {

namespace {

using ExportParts::commitWritten;
using ExportParts::CPdfPages;
using ExportParts::csvLine;
using ExportParts::isoTime;
using ExportParts::openForWriting;

// A text without an entry under this context comes back as written, so the English given here is
// also the fallback.
QString tr(const char* text)
{
    return QCoreApplication::translate("EventDashboard::CDashboardExporter", text);
}

// Locale-free, as 2026-12-25, so a program can read it and text order is date order; an invalid
// date gives an empty string.
QString isoDate(const QDate& date)
{
    return date.toString(Qt::ISODate);
}

// The first and the last day are both part of the period: seven days from 1 December read as 1 to
// 7 December.
QString periodText(const CDashboardModel& model)
{
    // front() and back() need at least one day, so a model without days gives an empty text.
    if (model.days().empty())
        return QString();
    return QCoreApplication::translate("EventDashboard::CDashboardExporter", "%1 to %2 (%3 days)")
        .arg(QLocale().toString(model.days().front(), QLocale::ShortFormat),
             QLocale().toString(model.days().back(), QLocale::ShortFormat),
             QLocale().toString(model.dayCount()));
}

QString fetchText(const CDashboardModel& model)
{
    return model.fetchTime().isValid() ? QLocale().toString(model.fetchTime(), QLocale::ShortFormat)
                                       : QString();
}

// The charts are themed for the dark window; on paper they need dark text and grid instead.
const char* const kPaperChartStyle =
    "Zentora--CXYChartBaseWithZoom { color: #202124; qproperty-titleColor: #3c4043;"
    " qproperty-gridColor: rgba(0, 0, 0, 46); qproperty-infoBackground: #ffffff; }";
// Sharper than the screen: the picture is printed 3 inches high at 150 dpi.
constexpr qreal kPaperPixelRatio = 2.0;
// The charts on paper: laid out as on a screen this wide and high, drawn at 3 pixels per point
// of that size (a page width at about 300 dpi).
constexpr QSize kPaperBarChart(900, 440);
// writePdf also takes this height as the measure for scaling the heat map, so changing it changes
// the heat map's printed size too.
constexpr QSize kPaperLineChart(900, 420);
// When in the week events happen, on paper: seven rows of 26 pixels, the hours and the legend.
constexpr QSize kPaperHeatMap(900, 260);

// The heat map of the model on paper, in the paper ramp; null when there are no counts by hour.
QImage paperHeatMap(const CDashboardModel& model)
{
    // Callers test the null picture and then leave out the heat map's title and spacing as well.
    if (model.weekHoursState() != CDashboardModel::WeekHoursState::Answered)
        return QImage();
    // A widget without parent that is never shown: it lives only for this call and, like every
    // widget, needs the application object and its GUI thread.
    Zentora::CHeatMapChart chart;
    QFont font;
    font.setPixelSize(14);
    chart.setFont(font);
    QPalette palette = chart.palette();
    palette.setColor(QPalette::WindowText, QColor(0x20, 0x21, 0x24));
    chart.setPalette(palette);
    std::vector<QColor> ramp;
    // fromRgb ignores the alpha part of the number, so the ramp colours are opaque.
    for (int rgb : ChartPalette::heatRampForPaper())
        ramp.push_back(QColor::fromRgb(static_cast<QRgb>(rgb)));
    chart.setRamp(ramp);
    const QLocale locale;
    const WeekHourGrid grid = model.weekHourGrid();
    std::vector<double> values;
    QStringList names;
    // The grid's rows stay in Monday-first order (day 1 is row 0) while the picture follows the
    // locale. Where the week starts on Sunday, the first day is 7 and its values come from
    // grid[6]. Names and values are added in the same pass so that they stay in step.
    for (int day : weekdaysFrom(locale.firstDayOfWeek())) {
        for (int64_t count : grid[static_cast<size_t>(day - 1)])
            values.push_back(static_cast<double>(count));
        names << locale.dayName(day, QLocale::ShortFormat);
    }
    QStringList hours;
    // Two digits with a leading zero: hour 7 becomes "07".
    for (int h = 0; h < 24; ++h)
        hours << QStringLiteral("%1").arg(h, 2, 10, QLatin1Char('0'));
    // The values are handed over row by row, so this needs 7 times 24, that is 168 of them, in the
    // order of the names.
    chart.setGrid(7, 24, std::move(values), names, names, hours);
    // The chart holds doubles; the cast brings back the whole count, exact up to 2 to the power of
    // 53.
    chart.setValueFormatter([](double v) { return countText(static_cast<int64_t>(v), false); });
    chart.resize(kPaperHeatMap);
    // 900 by 260 points at ratio 2 make 1800 by 520 pixels. With the ratio set on the image, the
    // widget still paints in its own 900 by 260 coordinates.
    QImage picture(kPaperHeatMap * kPaperPixelRatio, QImage::Format_RGB32);
    picture.setDevicePixelRatio(kPaperPixelRatio);
    // A new QImage holds undefined pixels, and DrawChildren alone leaves out the widget's window
    // background, so the white has to be laid down before rendering.
    picture.fill(Qt::white);
    chart.render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    return picture;
}

QString heatMapTitle(const CDashboardModel& model)
{
    // The range's end is exclusive. One millisecond is taken off so that a range ending on 8
    // December at 00:00 names 7 December as its last day. Both ends are turned to local time
    // before the date is cut out.
    const TimeRange& range = model.weekHoursRange();
    return QCoreApplication::translate("EventDashboard::CDashboardExporter",
                                       "When events happen, %1 to %2, by hour")
        .arg(range.start.toLocalTime().date().toString(Qt::ISODate),
             range.end.addMSecs(-1).toLocalTime().date().toString(Qt::ISODate));
}
// Used for the charts of write and for reportPicture: the 900 by 440 bar chart becomes 2700 by
// 1320 pixels.
constexpr qreal kPrintPixelRatio = 3.0;

QString viewText(const char* key)
{
    // The charts' axis titles are the view's texts.
    return QCoreApplication::translate("EventDashboard::CEventDashboardDlg", key);
}


// A cut count in a file: the number with ">=" before it, which no reader takes for exact.
QString csvCount(int64_t count, bool clamped)
{
    // Plain digits without the locale's group separators, so that an exact count can be read as a
    // number; a cut one becomes ">=2147483647".
    return (clamped ? QStringLiteral(">=") : QString()) + QString::number(count);
}

QString shortTime(const QDateTime& time)
{
    // The order of the parts is fixed, but the month's name is the locale's: "25 Dec 2026 10:52"
    // in English.
    return QLocale().toString(time, QStringLiteral("d MMM yyyy HH:mm"));
}

// The points that are marked, for the report's lines: "2026-12-25: partial, so far (until
// 10:52)", "2026-W49 (30 Nov – 6 Dec): partial, from 1 Dec 00:00".
QStringList dayNotes(const CDashboardModel& model)
{
    QStringList notes;
    const QStringList names = model.pointNames();
    // Bounded by both the point count and the names, because at() must not be asked for an index
    // past the end.
    for (int point = 0; point < model.pointCount() && point < names.size(); ++point) {
        const QString note = model.pointNote(point);
        if (!note.isEmpty())
            notes << names.at(point) + QStringLiteral(": ") + note;
    }
    return notes;
}

// The section title of the figures over time.
QString pointsTitle(TimeBucket bucket)
{
    // Day leaves the switch for the return at the end, which thus gives a title on every path.
    switch (bucket) {
    case TimeBucket::Hour:
        return QCoreApplication::translate("EventDashboard::CDashboardExporter", "Events by hour");
    case TimeBucket::Week:
        return QCoreApplication::translate("EventDashboard::CDashboardExporter", "Events by week");
    case TimeBucket::Month:
        return QCoreApplication::translate("EventDashboard::CDashboardExporter", "Events by month");
    case TimeBucket::Day:
        break;
    }
    return QCoreApplication::translate("EventDashboard::CDashboardExporter", "Events by day");
}

} // namespace

CDashboardExporter::Format CDashboardExporter::formatOfFile(const QString& filePath)
{
    // Only what follows the last dot counts, in either case: "Report.2026.CSV" is a CSV file. A
    // name without a suffix ends up as Unknown, which write turns into an error.
    const QString suffix = QFileInfo(filePath).suffix().toLower();
    if (suffix == QLatin1String("csv"))
        return Format::Csv;
    if (suffix == QLatin1String("png"))
        return Format::Png;
    if (suffix == QLatin1String("pdf"))
        return Format::Pdf;
    return Format::Unknown;
}

// Builds the whole text in memory and touches no file; writeCsv stores it. The sections follow
// each other with an empty line between them, and each has its own columns, so a reader has to go
// by section and not by one header for the file.
QString CDashboardExporter::toCsv(const CDashboardModel& model, const QString& deviceName)
{
    const int days = model.dayCount();
    QString csv;
    csv += csvLine({tr("Device"), deviceName});
    // Without days the row stays, with an empty field, so the head of the file keeps its rows.
    csv += csvLine({tr("From"), model.days().empty() ? QString() : isoDate(model.days().front())});
    csv += csvLine({tr("To"), model.days().empty() ? QString() : isoDate(model.days().back())});
    // With its UTC offset: the file may be read where another time zone holds.
    const QDateTime fetched = model.fetchTime();
    csv += csvLine({tr("Fetched"), isoTime(fetched)});
    // What every trend compares with: the same stretch of the clock one period earlier.
    const CStatsPeriod& previous = model.previousPeriod();
    csv += csvLine({tr("Compared with"), isoTime(previous.start()), isoTime(previous.end())});
    csv += csvLine({tr("Total"), csvCount(model.total(), model.totalClamped()),
                    model.totalTrend().text(days)});
    if (model.hasClampedCount())
        csv += csvLine({tr("Note"), tr("A count marked >= reached 2147483647, the most the "
                                       "device's answer can express; it may have been more.")});

    csv += QStringLiteral("\r\n") + csvLine({tr("Events by type")});
    csv += csvLine({tr("Event type"), tr("Key"), tr("Events"), tr("Previous period"), tr("Trend")});
    for (const DashboardTypeRow& row : model.typeRows()) {
        // Without a trend the previous count is left empty, because a 0 would read as a period
        // that had no events.
        const bool known = row.trend.kind != CountTrend::Kind::Unavailable;
        csv += csvLine({row.name, QString::fromStdString(row.key), csvCount(row.count, row.clamped),
                        known ? QString::number(row.trend.previous) : QString(),
                        row.trend.text(days)});
    }

    // Both conditions matter: a model set to hours, weeks or months but without any buckets still
    // gets the table by day below.
    if (model.bucket() != TimeBucket::Day && !model.timeBuckets().empty()) {
        // A picked period by hour, week or month: each bucket's start (hours with their offset,
        // weeks as 2026-W52, months as 2026-12), the types' counts and their total.
        const QString title = pointsTitle(model.bucket());
        csv += QStringLiteral("\r\n") + csvLine({title});
        QStringList titles{tr("Start")};
        // The name columns must be in the order of bucketGrid's rows, since the fields below are
        // added row by row without looking at a key.
        titles << model.keyNames() << tr("Total");
        csv += csvLine(titles);
        // The grid is stored by type and written by time, so each line picks element b out of
        // every type's row. Every row must therefore be at least as long as timeBuckets.
        for (size_t b = 0; b < model.timeBuckets().size(); ++b) {
            QStringList fields{QString::fromStdString(model.timeBuckets()[b].label)};
            for (const std::vector<int64_t>& row : model.bucketGrid())
                fields << QString::number(row[b]);
            fields << QString::number(model.bucketTotal(b));
            csv += csvLine(fields);
        }
    } else {
    csv += QStringLiteral("\r\n") + csvLine({tr("Events by day")});
    QStringList titles{tr("Date")};
    titles << model.keyNames();
    titles << tr("Total") << tr("Partial") << tr("Unusual");
    csv += csvLine(titles);
    // One index serves the dates, the day grid and the totals, so the dates and each type's row
    // must hold at least dayCount entries.
    for (int day = 0; day < days; ++day) {
        QStringList fields{isoDate(model.days()[static_cast<size_t>(day)])};
        for (size_t k = 0; k < model.dayGrid().size(); ++k)
            fields << csvCount(model.dayGrid()[k][static_cast<size_t>(day)],
                               model.isClampedDayCount(k, day));
        fields << csvCount(model.dayTotal(day), model.isClampedDayTotal(day));
        // A word a program can test for, not a translated text.
        fields << (model.isPartialDay(day) ? QStringLiteral("partial") : QString());
        // The list of usual ranges may be shorter than the period. With 5 ranges for 7 days, days
        // 5 and 6 count as unmarked instead of being read past the end.
        const UsualRange::Mark mark = static_cast<size_t>(day) < model.usualRanges().size()
                                          ? model.usualRanges()[static_cast<size_t>(day)].mark
                                          : UsualRange::Mark::None;
        // As with "partial", fixed words that do not change with the language; an ordinary day has
        // an empty field.
        fields << (mark == UsualRange::Mark::Low    ? QStringLiteral("low")
                   : mark == UsualRange::Mark::High ? QStringLiteral("high")
                                                    : QString());
        csv += csvLine(fields);
    }
    }

    csv += QStringLiteral("\r\n") + csvLine({tr("Events by task")});
    csv += csvLine({tr("Task"), tr("Task ID"), tr("Events"), tr("Most frequent event type")});
    for (const DashboardTaskRow& row : model.taskRows())
        csv += csvLine({row.name, QString::fromStdString(row.id), csvCount(row.total, row.clamped),
                        row.mostFrequentName});

    // When in the week: a row per weekday from the locale's first, its 24 hours and its total;
    // without counts by hour, why not.
    csv += QStringLiteral("\r\n") + csvLine({tr("Events by weekday and hour")});
    const TimeRange& stretch = model.weekHoursRange();
    // Written for any stretch that is not empty, also when no counts follow, so that the note
    // below can be tied to its time.
    if (!stretch.isEmpty())
        csv += csvLine({tr("From"), isoTime(stretch.start), tr("To"), isoTime(stretch.end)});
    if (model.weekHoursState() == CDashboardModel::WeekHoursState::Answered) {
        QStringList titles{tr("Weekday")};
        for (int h = 0; h < 24; ++h)
            titles << QStringLiteral("%1").arg(h, 2, 10, QLatin1Char('0'));
        titles << tr("Total");
        csv += csvLine(titles);
        // A copy held for the whole loop; the day number minus one picks the row, as in
        // paperHeatMap.
        const WeekHourGrid grid = model.weekHourGrid();
        for (int day : weekdaysFrom(QLocale().firstDayOfWeek())) {
            QStringList fields{QLocale().dayName(day, QLocale::LongFormat)};
            // Summed from the hours as they are written, so the last column always agrees with the
            // 24 before it.
            int64_t total = 0;
            for (int64_t count : grid[static_cast<size_t>(day - 1)]) {
                fields << QString::number(count);
                total += count;
            }
            fields << QString::number(total);
            csv += csvLine(fields);
        }
    } else if (!model.weekHoursNote().isEmpty()) {
        csv += csvLine({tr("Note"), model.weekHoursNote()});
    }
    return csv;
}

bool CDashboardExporter::writeCsv(const CDashboardModel& model, const QString& deviceName,
                                  const QString& filePath, QString& error)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // export leaves an existing file as it was.
    QSaveFile file(filePath);
    if (!openForWriting(file, filePath, error))
        return false;
    // QSaveFile remembers a failed write and then refuses to commit, so a full disk cannot replace
    // the old file with half a table.
    file.write(toCsv(model, deviceName).toUtf8());
    return commitWritten(file, filePath, error);
}

bool CDashboardExporter::writePng(const QImage& dashboard, const QString& filePath, QString& error)
{
    QSaveFile file(filePath);
    if (!openForWriting(file, filePath, error))
        return false;
    // The null test comes first, so a picture that could not be made and one that cannot be
    // encoded end in the same message.
    if (dashboard.isNull() || !dashboard.save(&file, "PNG")) {
        // Drops the temporary file; whatever was at filePath before stays.
        file.cancelWriting();
        error = tr("The picture of the dashboard cannot be made.");
        return false;
    }
    return commitWritten(file, filePath, error);
}

// Lays the report out from top to bottom in the order of the calls. The two charts come ready made
// from the caller, while the heat map is drawn here because it may be missing.
bool CDashboardExporter::writePdf(const CDashboardModel& model, const QString& deviceName,
                                  const QImage& barChart, const QImage& lineChart,
                                  const QString& filePath, QString& error)
{
    QSaveFile file(filePath);
    if (!openForWriting(file, filePath, error))
        return false;
    {
        // The writer and the painter live in a block of their own: both must be done with the file
        // before it is committed below.
        QPdfWriter writer(&file);
        QPainter painter;
        if (!ExportParts::beginPdf(writer, painter,
                                   deviceName.isEmpty()
                                       ? tr("Event Dashboard report")
                                       : tr("Event Dashboard report — %1").arg(deviceName),
                                   false, filePath, error)) {
            // beginPdf has been given the error text to fill, so here only the temporary file is
            // dropped.
            file.cancelWriting();
            return false;
        }
        CPdfPages pages(writer, painter);
        const int days = model.dayCount();
        pages.text(deviceName.isEmpty() ? tr("Event Dashboard report")
                                        : tr("Event Dashboard report — %1").arg(deviceName),
                   16, true);
        pages.space(4);
        pages.text(tr("Device: %1").arg(deviceName));
        pages.text(tr("Period: %1").arg(periodText(model)));
        pages.text(tr("Fetched: %1").arg(fetchText(model)));
        const CStatsPeriod& previous = model.previousPeriod();
        // The first call fills %1 and %2 together, the second the lowest place left, which is %3.
        pages.text(tr("Trends compare with %1 to %2, the same time %3 days earlier.")
                       .arg(shortTime(previous.start()), shortTime(previous.end()))
                       .arg(days));
        pages.text(tr("Total: %1 (%2)")
                       .arg(countText(model.total(), model.totalClamped()),
                            model.totalTrend().text(days)),
                   12, true);
        if (model.hasClampedCount())
            pages.text(tr("A count marked ≥ reached 2,147,483,647, the most the device's "
                          "answer can express; it may have been more."));
        // The notes are plain lines under the total, none when no point is marked; on paper they
        // are the only place that explains a marked day, as there is no table by day.
        for (const QString& note : dayNotes(model))
            pages.text(note);
        pages.space(6);
        const int chartHeight = writer.resolution() * 3; // 3 inches each: both fit the page
        pages.image(barChart, chartHeight);
        pages.space(6);
        pages.image(lineChart, chartHeight);
        pages.space(10);
        // Null when the counts by hour were not answered; the title, the picture and the space
        // after it then go together.
        const QImage heatMap = paperHeatMap(model);
        if (!heatMap.isNull()) {
            pages.text(heatMapTitle(model), 12, true);
            // Gives the heat map the scale of the line chart: with a chart height of 900 units it
            // gets 900 * 260 / 420 = 557. The multiplication has to come first, as 260 / 420 alone
            // is 0 in whole numbers.
            pages.image(heatMap, chartHeight * kPaperHeatMap.height() / kPaperLineChart.height());
            pages.space(10);
        }

        pages.text(tr("Events by type"), 12, true);
        std::vector<QStringList> typeRows;
        for (const DashboardTypeRow& row : model.typeRows())
            typeRows.push_back({row.name, countText(row.count, row.clamped), row.trend.text(days)});
        pages.table({tr("Event type"), tr("Events"), tr("Trend")}, typeRows, {4, 2, 6},
                    {false, true, false});
        pages.space(10);

        // Asks for the bucket of the points, the one the line chart is drawn with, so the table's
        // rows match the points above it.
        if (model.pointBucket() != TimeBucket::Day) {
            // By hour, week or month a page holds each bucket's total: a reader of the paper
            // cannot hover over the chart's points.
            pages.text(pointsTitle(model.pointBucket()), 12, true);
            std::vector<QStringList> pointRows;
            const QStringList names = model.pointNames();
            // The same double bound as in dayNotes, which keeps names.at within the list.
            for (int point = 0; point < model.pointCount() && point < names.size(); ++point)
                pointRows.push_back({names.at(point),
                                     countText(model.pointTotal(point),
                                               model.isClampedPointTotal(point)),
                                     model.pointNote(point)});
            pages.table({tr("Start"), tr("Events"), tr("Note")}, pointRows, {5, 2, 5},
                        {false, true, false});
            pages.space(10);
        }

        pages.text(tr("Events by task"), 12, true);
        std::vector<QStringList> taskRows;
        taskRows.reserve(model.taskRows().size());
        for (const DashboardTaskRow& row : model.taskRows())
            taskRows.push_back({row.name, countText(row.total, row.clamped), row.mostFrequentName});
        pages.table({tr("Task"), tr("Events"), tr("Most frequent event type")}, taskRows, {6, 2, 4},
                    {false, true, false});
        // Ending the painter completes the PDF document; the commit after the block would
        // otherwise store an unfinished file.
        painter.end();
    }
    return commitWritten(file, filePath, error);
}

// Photographs the chart as it stands in the window, at its present size and zoom, unlike
// paperChart, which builds a new one. The widget is changed for the length of the call.
QImage CDashboardExporter::paperPicture(QWidget& chart)
{
    // Kept so that the window gets its own look back; a return added before the last setStyleSheet
    // would leave the chart in paper colours on the screen.
    const QString screenStyle = chart.styleSheet();
    chart.setStyleSheet(QString::fromLatin1(kPaperChartStyle));
    // Makes the new style take effect now, before rendering, and not at some later event.
    chart.ensurePolished();
    QImage picture(chart.size() * kPaperPixelRatio, QImage::Format_RGB32);
    picture.setDevicePixelRatio(kPaperPixelRatio);
    picture.fill(Qt::white);
    chart.render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    chart.setStyleSheet(screenStyle);
    return picture;
}

// Builds a fresh chart from the model, so the one on screen keeps its size, zoom and style. The
// picture has logical times pixelRatio pixels; the chart is laid out for the logical size alone,
// so a higher ratio gives sharper lines, not smaller text.
QImage CDashboardExporter::paperChart(const CDashboardModel& model, bool lineChart,
                                      const QSize& logical, qreal pixelRatio)
{
    std::unique_ptr<Zentora::CXYChartBaseWithZoom> chart;
    // The number of lines or bars drawn; it decides how many colours are asked for below.
    int names = 0;
    if (lineChart) {
        auto line = std::make_unique<CEventDashboardLineChart>(nullptr);
        QVector<QVector<double>> series;
        QStringList keyNames = model.keyNames();
        const std::vector<std::vector<int64_t>>& grid = model.pointGrid();
        // Stops at the shorter of the two lists, so that no line is without a name.
        for (size_t k = 0; k < grid.size() && k < static_cast<size_t>(keyNames.size()); ++k) {
            QVector<double> values;
            for (const int64_t count : grid[k])
                values << static_cast<double>(count);
            series << values;
        }
        // Drops the names left over: with 3 rows and 5 names the last two go, and names, legend
        // and colours all count 3.
        while (keyNames.size() > series.size())
            keyNames.removeLast();
        names = keyNames.size();
        line->SetXItemsByStringList(model.pointNames());
        line->SetAxisLabels(model.pointAxisLabels());
        // The same marks as on screen: the points the period holds only part of.
        QSet<int> partial;
        for (int point = 0; point < model.pointCount(); ++point)
            if (model.isPartialPoint(point))
                partial.insert(point);
        line->SetPartialCategories(partial);
        line->SetYAxisTitle(viewText("TheNumberOfDGXHXSVX"));
        line->SetXAxisTitle(viewText("Time"));
        line->SetChartAttribute(4, true);
        line->SetPointBucket(model.pointBucket());
        line->SetLineData(series, keyNames);
        chart = std::move(line);
    } else {
        auto bar = std::make_unique<CEventDashboardMultiBarChart>(nullptr);
        QVector<double> values;
        QStringList typeNames;
        // The largest count, handed to SetBarData with the values; it stays 0 when every type has
        // none.
        double maxValue = 0.0;
        for (const DashboardTypeRow& row : model.typeRows()) {
            values << static_cast<double>(row.count);
            typeNames << row.name;
            maxValue = std::max(maxValue, static_cast<double>(row.count));
        }
        bar->SetXItemsInPC(typeNames);
        bar->SetYAxisTitle(viewText("TheNumberOfDGXHXSVX"));
        bar->SetXAxisTitle(viewText("Event"));
        bar->SetChartAttribute(4, true);
        // Without types there is no data to take a scale from, so the empty chart gets a fixed
        // axis from 0 to 100.
        if (typeNames.isEmpty())
            bar->SetYAxisScale(0.0, 100.0);
        else
            bar->SetBarData(QVector<QVector<double>>{values}, typeNames, maxValue);
        names = typeNames.size();
        chart = std::move(bar);
    }
    // The same colours in the same order, darker where they would fade on white; the line chart
    // names its lines in a legend of its own.
    chart->SetColors(ChartPalette::printColors(ChartPalette::colorsForNames(names)));
    chart->SetChartAttribute(Zentora::CChartData::Legend, lineChart);
    chart->SetMaxZoomXSize(0);
    chart->setStyleSheet(QString::fromLatin1(kPaperChartStyle));
    // The widget is only ever rendered into the picture; this keeps it from appearing as a window
    // of its own.
    chart->setAttribute(Qt::WA_DontShowOnScreen);
    // Size and style have to be settled before RepaintReport, so that the chart is prepared for
    // the paper size and not for a widget's default one.
    chart->resize(logical);
    chart->ensurePolished();
    chart->RepaintReport();
    QImage picture(logical * pixelRatio, QImage::Format_RGB32);
    picture.setDevicePixelRatio(pixelRatio);
    picture.fill(Qt::white);
    chart->render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    return picture;
}

// Draws heading, charts and heat map into one picture. An image cannot grow while it is painted,
// so the height is added up first and the drawing below repeats the same steps; a changed gap or a
// new line must be entered in both places.
QImage CDashboardExporter::reportPicture(const CDashboardModel& model, const QString& deviceName)
{
    const qreal ratio = kPrintPixelRatio;
    const int margin = 24;
    // 900 plus two margins of 24 is 948 points, or 2844 pixels at ratio 3. The charts and the heat
    // map are all 900 wide and fill the space between the margins.
    const int width = kPaperBarChart.width() + 2 * margin;
    QFont base;
    base.setStyleStrategy(QFont::PreferNoShaping);
    // Sizes in pixels, not points, so the text keeps its proportion to the charts whatever the
    // screen's resolution.
    base.setPixelSize(14);
    QFont title = base;
    title.setPixelSize(22);
    title.setBold(true);
    QFont total = base;
    total.setPixelSize(17);
    total.setBold(true);
    const int days = model.dayCount();
    const QFontMetrics baseMetrics(base);
    const QFontMetrics titleMetrics(title);
    const QFontMetrics totalMetrics(total);
    // One title line and 8, three base lines and 6, one total line: exactly the calls of line and
    // the steps of y further down.
    const int headerHeight = titleMetrics.lineSpacing() + 8 + 3 * baseMetrics.lineSpacing() + 6 +
                             totalMetrics.lineSpacing();
    const QImage heatMap = paperHeatMap(model);
    // A gap of 12, the title line, a gap of 4 and the 260 of the map; 0 without a map, so no blank
    // strip is left at the bottom.
    const int heatMapHeight =
        heatMap.isNull() ? 0 : 12 + baseMetrics.lineSpacing() + 4 + kPaperHeatMap.height();
    const int height = margin + headerHeight + 16 + kPaperBarChart.height() + 12 +
                       kPaperLineChart.height() + heatMapHeight + margin;

    QImage picture(QSize(width, height) * ratio, QImage::Format_RGB32);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::white);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setPen(QColor(0x20, 0x21, 0x24));
    int y = margin;
    // Draws one line at y and moves y below it. Text that is too wide is cut with an ellipsis
    // instead of wrapped, so a long device name cannot push the layout past the height computed
    // above.
    const auto line = [&](const QString& text, const QFont& font) {
        p.setFont(font);
        const QFontMetrics metrics(font);
        p.drawText(QRect(margin, y, width - 2 * margin, metrics.lineSpacing()),
                   Qt::AlignLeft | Qt::AlignVCenter,
                   metrics.elidedText(text, Qt::ElideRight, width - 2 * margin));
        y += metrics.lineSpacing();
    };
    line(deviceName.isEmpty() ? tr("Event Dashboard report")
                              : tr("Event Dashboard report — %1").arg(deviceName),
         title);
    y += 8;
    line(tr("Device: %1").arg(deviceName), base);
    line(tr("Period: %1").arg(periodText(model)), base);
    line(tr("Fetched: %1").arg(fetchText(model)), base);
    y += 6;
    line(tr("Total: %1 (%2)")
             .arg(countText(model.total(), model.totalClamped()), model.totalTrend().text(days)),
         total);
    y += 16;
    // Rendered at the same ratio as the report, so the chart's pixels land one to one in its 900
    // by 440 place.
    p.drawImage(QRect(QPoint(margin, y), kPaperBarChart),
                paperChart(model, false, kPaperBarChart, ratio));
    y += kPaperBarChart.height() + 12;
    p.drawImage(QRect(QPoint(margin, y), kPaperLineChart),
                paperChart(model, true, kPaperLineChart, ratio));
    y += kPaperLineChart.height();
    if (!heatMap.isNull()) {
        y += 12;
        line(heatMapTitle(model), base);
        y += 4;
        // The map was rendered at ratio 2, so its 1800 by 520 pixels are stretched here to 2700 by
        // 780.
        p.drawImage(QRect(QPoint(margin, y), kPaperHeatMap), heatMap);
    }
    p.end();
    return picture;
}

// The entry for a file name the user chose: its ending alone picks the format. PNG gets the whole
// report as one picture, PDF the two charts as separate pictures among its text and tables.
bool CDashboardExporter::write(const CDashboardModel& model, const QString& deviceName,
                               const QString& filePath, QString& error)
{
    switch (formatOfFile(filePath)) {
    case Format::Csv:
        return writeCsv(model, deviceName, filePath, error);
    case Format::Png:
        return writePng(reportPicture(model, deviceName), filePath, error);
    case Format::Pdf:
        return writePdf(
            model, deviceName, paperChart(model, false, kPaperBarChart, kPrintPixelRatio),
            paperChart(model, true, kPaperLineChart, kPrintPixelRatio), filePath, error);
    case Format::Unknown:
        break;
    }
    // Reached only for an unknown ending, before any file has been opened, so nothing is created
    // or replaced.
    error = tr("The file name \"%1\" must end in .csv, .png or .pdf.").arg(filePath);
    return false;
}

} // namespace EventDashboard
