// Writes the site overview to CSV, PDF and PNG files.
#include "EventDashboard/ui/OverviewExporter.h"

#include "EventDashboard/catalogue/EventTypeCatalogue.h"
#include "EventDashboard/ui/DashboardBanner.h"
#include "EventDashboard/ui/DashboardExporter.h"
#include "EventDashboard/ui/DashboardModel.h"
#include "EventDashboard/ui/ExportParts.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QSaveFile>

#include <algorithm>

namespace EventDashboard {

namespace {

using ExportParts::commitWritten;
using ExportParts::CPdfPages;
using ExportParts::csvLine;
using ExportParts::isoTime;
using ExportParts::openForWriting;

// Turns one SiteOverview into CSV text, an A4 PDF report or a PNG picture, keeping no state
// between calls. write() picks the format from the file name, and each writer opens a QSaveFile,
// produces its content into it and commits at the end, so that a failure on the way leaves an
// existing file as it was. The helpers here supply the wording shared by the formats. The CSV
// differs on purpose where a program reads it: plain digits, ISO times and untranslated state
// keys. The class is no QObject, so this function gives its members their translation context.
QString tr(const char* text)
{
    return QCoreApplication::translate("EventDashboard::COverviewExporter", text);
}

// The order of the parts and the 24-hour clock are fixed; the month's name follows the default
// locale.
QString shortTime(const QDateTime& time)
{
    return QLocale().toString(time, QStringLiteral("d MMM yyyy HH:mm"));
}

// The previous period's site total: only when every row with figures has its own, else a sum
// over some devices would pass for the site's.
std::optional<std::int64_t> sitePrevious(const SiteOverview& overview)
{
    std::int64_t sum = 0;
    bool any = false;
    for (const DeviceRow& row : overview.rows) {
        // A device without figures adds nothing to the site total either, so it does not spoil the
        // comparison: previous counts 90 and 40 beside such a row still give 130.
        if (!row.hasFigures())
            continue;
        // One gap ends the sum: with 90 for one device and no previous count for another that has
        // figures, the result is empty and not 90.
        if (!row.previous)
            return std::nullopt;
        sum += *row.previous;
        any = true;
    }
    // Empty when no row had figures, which keeps "nothing to compare with" apart from a previous
    // total of 0.
    return any ? std::optional<std::int64_t>(sum) : std::nullopt;
}

QString trendText(const SiteOverview& overview, std::int64_t total,
                  std::optional<std::int64_t> previous)
{
    return CountTrend::of(total, previous).text(overview.period.days());
}

// "▲ 20 %" for a table cell: the head says once what every trend compares with.
QString shortTrend(std::int64_t total, std::optional<std::int64_t> previous, int days)
{
    const CountTrend trend = CountTrend::of(total, previous);
    // The kinds without a rise or fall have no arrow to show, so they keep the full words of
    // CountTrend.
    if (trend.kind != CountTrend::Kind::Up && trend.kind != CountTrend::Kind::Down)
        return trend.text(days);
    // The last "%" is followed by no digit, so arg() leaves it as a literal percent sign. Kind Up
    // with a percent of 20 gives "▲ 20 %".
    return QCoreApplication::translate("EventDashboard::COverviewExporter", "%1 %2 %")
        .arg(trend.kind == CountTrend::Kind::Up ? QStringLiteral("\u25B2") : QStringLiteral("\u25BC"),
             QLocale().toString(trend.percent));
}

// Has to stand wherever shortTrend() is used, since the short form does not name the period it
// compares with.
QString basisText(const SiteOverview& overview)
{
    return QCoreApplication::translate("EventDashboard::COverviewExporter",
                                       "Trends compare with the same time %1 days earlier.")
        .arg(QLocale().toString(overview.period.days()));
}

// A type the catalogue does not name is shown by its raw key, so that it can still be told from
// others. An empty key, for a row without a most frequent type, stays empty.
QString typeName(const std::string& key)
{
    if (key.empty())
        return QString();
    const QString name = getEventTypeName(QString::fromStdString(key));
    return name.isEmpty() ? QString::fromStdString(key) : name;
}

// Borrows the translation context of CDashboardExporter, so that the sentence is translated once
// for both exporters. An invalid period gives an empty text.
QString periodText(const SiteOverview& overview)
{
    if (!overview.period.isValid())
        return QString();
    return QCoreApplication::translate("EventDashboard::CDashboardExporter", "%1 to %2 (%3 days)")
        .arg(QLocale().toString(overview.period.firstDay(), QLocale::ShortFormat),
             QLocale().toString(overview.period.lastDay(), QLocale::ShortFormat),
             QLocale().toString(overview.period.days()));
}

// The newest fetch among the rows: when the figures shown were last complete for any device.
QDateTime newestFetch(const SiteOverview& overview)
{
    // Stays invalid when no row has figures; writePdf() then leaves the line out. The first row
    // with figures is taken without comparing, since there is no valid time to compare it with
    // yet.
    QDateTime newest;
    for (const DeviceRow& row : overview.rows)
        if (row.hasFigures() && (!newest.isValid() || row.fetched > newest))
            newest = row.fetched;
    return newest;
}

QString notCurrentText(const SiteOverview& overview)
{
    const int count = static_cast<int>(overview.rows.size());
    const int notCurrent = overview.notCurrent();
    if (notCurrent == 0)
        return QCoreApplication::translate("EventDashboard::COverviewExporter",
                                           "All %1 devices answered.")
            .arg(count);
    return QCoreApplication::translate("EventDashboard::COverviewExporter",
                                       "%1 of %2 devices did not answer this round.")
        .arg(notCurrent)
        .arg(count);
}

// Colours for a white page, darker than those the table model uses on its dark ground. The failing
// states are listed without a default so that a compiler can warn when a new state is added; they
// share the red returned at the end.
QColor stateColor(DeviceRowState state)
{
    switch (state) {
    case DeviceRowState::Current:
        return QColor(0x18, 0x80, 0x38);
    case DeviceRowState::Stale:
        return QColor(0xb0, 0x60, 0x00);
    case DeviceRowState::Waiting:
        return QColor(0x5f, 0x63, 0x68);
    case DeviceRowState::WrongPassword:
    case DeviceRowState::NoPassword:
    case DeviceRowState::Untrusted:
    case DeviceRowState::Unreachable:
    case DeviceRowState::Failed:
        break;
    }
    return QColor(0xc5, 0x22, 0x1f);
}

} // namespace

// These words are not translated, so a script's test holds in whatever language the client runs.
// Changing one breaks whoever reads the files.
QString COverviewExporter::stateKey(DeviceRowState state)
{
    switch (state) {
    case DeviceRowState::WrongPassword:
        return QStringLiteral("wrong-password");
    case DeviceRowState::NoPassword:
        return QStringLiteral("no-password");
    case DeviceRowState::Untrusted:
        return QStringLiteral("untrusted");
    case DeviceRowState::Unreachable:
        return QStringLiteral("unreachable");
    case DeviceRowState::Failed:
        return QStringLiteral("failed");
    case DeviceRowState::Waiting:
        return QStringLiteral("waiting");
    case DeviceRowState::Stale:
        return QStringLiteral("stale");
    case DeviceRowState::Current:
        break;
    }
    return QStringLiteral("current");
}

// Goes by row.state alone: a stale row whose last round failed reads "Stale; figures of ..." here,
// and the failure itself comes from reasonText(). The table model words such a row by its failure
// instead.
QString COverviewExporter::stateText(const DeviceRow& row)
{
    QString text;
    switch (row.state) {
    case DeviceRowState::WrongPassword:
        text = tr("Wrong password");
        break;
    case DeviceRowState::NoPassword:
        text = tr("No password");
        break;
    case DeviceRowState::Untrusted:
        text = tr("Certificate not trusted");
        break;
    case DeviceRowState::Unreachable:
        text = tr("Cannot be reached");
        break;
    case DeviceRowState::Failed:
        text = tr("Device error");
        break;
    case DeviceRowState::Waiting:
        text = tr("Waiting for an answer");
        break;
    case DeviceRowState::Stale:
        text = tr("Stale");
        break;
    case DeviceRowState::Current:
        return tr("Current");
    }
    // A current row has returned already, so the fetch time marks figures that are not of the last
    // round.
    if (row.hasFigures())
        text = tr("%1; figures of %2").arg(text, shortTime(row.fetched));
    return text;
}

// Looks for the most telling reason first: a recorded failure code, then a sentence fixed for the
// state.
QString COverviewExporter::reasonText(const DeviceRow& row)
{
    if (row.state == DeviceRowState::Current)
        return QString();
    // A recorded code wins over the state, so a waiting row that failed before gives that cause
    // and not "has not answered yet".
    if (row.failure.code.first != 0 || row.failure.code.second != 0)
        return CDashboardBanner::causeText(row.failure.code);
    switch (row.state) {
    case DeviceRowState::NoPassword:
        return tr("No password is known for this device: give it in the window, or register "
                  "the device with --password-env.");
    case DeviceRowState::Waiting:
        return tr("The device has not answered yet.");
    case DeviceRowState::Stale:
        return tr("The last round of this device has not ended; its figures are of the one "
                  "before.");
    // Without a code there is nothing more to say than the state itself. The empty text makes
    // writePdf() leave the row out of its list of reasons.
    default:
        break;
    }
    return QString();
}

// Counts are written without group separators and days as ISO dates, so that they parse the same
// in any locale; the titles and trends are in the user's language. Head records have two or three
// fields, records of the table nine.
QString COverviewExporter::toCsv(const SiteOverview& overview)
{
    const CStatsPeriod& period = overview.period;
    QString csv;
    csv += csvLine({tr("From"), period.isValid() ? period.firstDay().toString(Qt::ISODate) : QString()});
    csv += csvLine({tr("To"), period.isValid() ? period.lastDay().toString(Qt::ISODate) : QString()});
    // Worked out once for the head and the last record, so that both compare with the same number.
    const std::optional<std::int64_t> sitePrev = sitePrevious(overview);
    csv += csvLine({tr("Total"), QString::number(overview.total()),
                    trendText(overview, overview.total(), sitePrev)});
    csv += csvLine({tr("Today"), QString::number(overview.today())});
    // The second number is the count of all rows: 2 and 5 mean that two of five devices are not
    // current.
    csv += csvLine({tr("Not current"), QString::number(overview.notCurrent()),
                    QString::number(overview.rows.size())});

    // The bare line end makes the empty line that separates the head from the table.
    csv += QStringLiteral("\r\n") + csvLine({tr("Devices")});
    csv += csvLine({tr("Device"), tr("State"), tr("Events"), tr("Previous period"), tr("Trend"),
                    tr("Today"), tr("Most frequent type"), tr("Fetched"), tr("Reason")});
    for (const DeviceRow& row : overview.rows) {
        QStringList fields{row.name, stateKey(row.state)};
        // Both branches add six fields, which with the name, the state and the reason makes the
        // nine of the title record. A missing previous count becomes an empty field, not 0,
        // because 0 is a real count.
        if (row.hasFigures())
            fields << QString::number(row.total)
                   << (row.previous ? QString::number(*row.previous) : QString())
                   << trendText(overview, row.total, row.previous) << QString::number(row.today)
                   << typeName(row.topType) << isoTime(row.fetched);
        else
            fields << QString() << QString() << QString() << QString() << QString() << QString();
        fields << reasonText(row);
        csv += csvLine(fields);
    }
    // Leaves the state, type, fetch time and reason empty, as they belong to single devices, but
    // keeps nine fields so that the columns stay aligned.
    csv += csvLine({tr("Site total"), QString(), QString::number(overview.total()),
                    sitePrev ? QString::number(*sitePrev) : QString(),
                    trendText(overview, overview.total(), sitePrev),
                    QString::number(overview.today()), QString(), QString(), QString()});
    return csv;
}

bool COverviewExporter::writeCsv(const SiteOverview& overview, const QString& filePath,
                                 QString& error)
{
    QSaveFile file(filePath);
    if (!openForWriting(file, filePath, error))
        return false;
    // The result of write() needs no test here: QSaveFile remembers a failed write and then
    // refuses to commit.
    file.write(toCsv(overview).toUtf8());
    return commitWritten(file, filePath, error);
}

bool COverviewExporter::writePdf(const SiteOverview& overview, const QString& filePath,
                                 QString& error)
{
    QSaveFile file(filePath);
    if (!openForWriting(file, filePath, error))
        return false;
    {
        // The inner block ends the painter and the writer, in that order, before the file is
        // committed. The writer puts its output into `file`, so it must be gone before the file is
        // closed and renamed.
        QPdfWriter writer(&file);
        QPainter painter;
        // Across the page: six columns of names, states with their times and trends.
        if (!ExportParts::beginPdf(writer, painter, tr("Event Dashboard site overview"), true,
                                   filePath, error)) {
            // Gives up the temporary file, so that a report that never began does not replace an
            // existing one.
            file.cancelWriting();
            return false;
        }
        CPdfPages pages(writer, painter);
        pages.text(tr("Event Dashboard site overview"), 16, true);
        pages.space(4);
        pages.text(tr("Period: %1").arg(periodText(overview)));
        const QDateTime newest = newestFetch(overview);
        if (newest.isValid())
            pages.text(tr("Newest figures: %1").arg(QLocale().toString(newest, QLocale::ShortFormat)));
        pages.text(notCurrentText(overview));
        pages.text(basisText(overview));
        // The casts pick one overload of QLocale::toString(): on some platforms std::int64_t is
        // long, which matches none exactly.
        pages.text(tr("Site total: %1 (%2), today %3")
                       .arg(QLocale().toString(static_cast<qlonglong>(overview.total())),
                            trendText(overview, overview.total(), sitePrevious(overview)),
                            QLocale().toString(static_cast<qlonglong>(overview.today()))),
                   12, true);
        pages.space(10);

        pages.text(tr("Devices"), 12, true);
        std::vector<QStringList> rows;
        rows.reserve(overview.rows.size());
        for (const DeviceRow& row : overview.rows) {
            // A row without figures hands over two cells for six titles, so table() has to accept
            // rows shorter than its title list.
            if (row.hasFigures())
                rows.push_back({row.name, stateText(row),
                                QLocale().toString(static_cast<qlonglong>(row.today)),
                                QLocale().toString(static_cast<qlonglong>(row.total)),
                                shortTrend(row.total, row.previous, overview.period.days()),
                                typeName(row.topType)});
            else
                rows.push_back({row.name, stateText(row)});
        }
        // Titles, weights and alignments go by position and must stay equally long. The weights
        // add up to 23, so the state, the longest text, gets 6/23 of the width.
        pages.table({tr("Device"), tr("State"), tr("Today"), tr("Events"), tr("Trend"),
                     tr("Most frequent type")},
                    rows, {5, 6, 2, 2, 3, 5}, {false, false, true, true, false, false});

        // The heading is written with the first reason found, so a report in which no row has a
        // reason ends after the table.
        bool anyReason = false;
        for (const DeviceRow& row : overview.rows) {
            const QString reason = reasonText(row);
            if (reason.isEmpty())
                continue;
            if (!anyReason) {
                pages.space(10);
                pages.text(tr("Devices that did not answer"), 12, true);
                anyReason = true;
            }
            pages.text(tr("%1: %2").arg(row.name, stateText(row)), 10, true);
            pages.text(reason);
        }
        // Ending the painter writes the rest of the PDF into the file; it must happen while the
        // writer and the file are still open.
        painter.end();
    }
    return commitWritten(file, filePath, error);
}

// Measures first and paints afterwards: the image's height is added up from the fonts and the
// number of rows, then `y` runs down the same distances. A line or gap added to the painting must
// be added to the height as well, or the last rows fall off the image.
QImage COverviewExporter::picture(const SiteOverview& overview)
{
    // Sharp enough to print; a site of hundreds of devices at one pixel per point, so that the
    // picture stays a few megabytes.
    const qreal ratio = overview.rows.size() > 100 ? 1.0 : 2.0;
    const int margin = 24;
    const int width = 1100;
    QFont base;
    base.setStyleStrategy(QFont::PreferNoShaping);
    base.setPixelSize(14);
    QFont bold = base;
    bold.setBold(true);
    QFont title = base;
    title.setPixelSize(22);
    title.setBold(true);
    QFont total = base;
    total.setPixelSize(17);
    total.setBold(true);
    const QFontMetrics baseMetrics(base);
    const QFontMetrics titleMetrics(title);
    const QFontMetrics totalMetrics(total);
    // Twelve pixels of air per row: a line spacing of 17 gives rows of 29.
    const int rowHeight = baseMetrics.lineSpacing() + 12;
    // Mirrors the line() calls below: the title, 8, two base lines, 6, the total. The 16 after
    // them is added in `height`.
    const int headerHeight =
        titleMetrics.lineSpacing() + 8 + 2 * baseMetrics.lineSpacing() + 6 + totalMetrics.lineSpacing();
    const int rowsCount = static_cast<int>(overview.rows.size());
    // One row more than there are devices, for the column titles.
    const int height = margin + headerHeight + 16 + rowHeight * (rowsCount + 1) + margin;

    // The size in real pixels is the layout size times the ratio, so a width of 1100 becomes 2200
    // at 2.0. With the ratio set before painting starts, the coordinates below stay in layout
    // units.
    QImage image(QSize(width, height) * ratio, QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    // A new QImage holds undefined pixels until it is filled.
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QColor ink(0x20, 0x21, 0x24);
    p.setPen(ink);
    int y = margin;
    // Draws one line across the page, shortened with an ellipsis if too long, and moves `y` below
    // it, so the order of the calls is the order on the page.
    const auto line = [&](const QString& text, const QFont& font) {
        p.setFont(font);
        const QFontMetrics metrics(font);
        p.drawText(QRect(margin, y, width - 2 * margin, metrics.lineSpacing()),
                   Qt::AlignLeft | Qt::AlignVCenter,
                   metrics.elidedText(text, Qt::ElideRight, width - 2 * margin));
        y += metrics.lineSpacing();
    };
    line(tr("Event Dashboard site overview"), title);
    y += 8;
    line(tr("Period: %1").arg(periodText(overview)), base);
    line(notCurrentText(overview) + QLatin1Char(' ') + basisText(overview), base);
    y += 6;
    line(tr("Site total: %1 (%2), today %3")
             .arg(QLocale().toString(static_cast<qlonglong>(overview.total())),
                  trendText(overview, overview.total(), sitePrevious(overview)),
                  QLocale().toString(static_cast<qlonglong>(overview.today()))),
         total);
    y += 16;

    // Columns: device, state, today, events, trend, sparkline, most frequent type.
    const std::vector<int> widths{200, 300, 70, 80, 110, 110, 182};
    // The left edges, with the right edge of the last column at the end. The widths add up to
    // 1052, which is 1100 less two margins of 24, so the edges run from 24 to 1076. A wider column
    // has to take its pixels from another.
    std::vector<int> x{margin};
    for (int w : widths)
        x.push_back(x.back() + w);
    // Uses the font and pen set on the painter at the time, so callers set those first. Four
    // pixels stay free on either side: a column of 70 leaves 62 for its text.
    const auto cell = [&](int column, int top, const QString& text, bool right) {
        const QRect box(x[column] + 4, top, widths[column] - 8, rowHeight);
        p.drawText(box, (right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter,
                   p.fontMetrics().elidedText(text, Qt::ElideRight, box.width()));
    };
    p.setFont(bold);
    const QStringList titles{tr("Device"), tr("State"), tr("Today"), tr("Events"), tr("Trend"),
                             tr("By day"), tr("Most frequent type")};
    // Columns 2 and 3 hold counts; their titles are right-aligned like the numbers beneath them.
    for (int c = 0; c < titles.size(); ++c)
        cell(c, y, titles.at(c), c == 2 || c == 3);
    y += rowHeight;
    p.setPen(QColor(0xda, 0xdc, 0xe0));
    p.drawLine(margin, y, width - margin, y);
    p.setFont(base);
    for (const DeviceRow& row : overview.rows) {
        p.setPen(ink);
        cell(0, y, row.name, false);
        // A dot in the state's colour: the words carry it for those who cannot tell the colours.
        const QColor color = stateColor(row.state);
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawEllipse(QPointF(x[1] + 10, y + rowHeight / 2.0), 5, 5);
        // The brush must be cleared: drawPath() fills with it, and the sparkline would otherwise
        // become a coloured area.
        p.setBrush(Qt::NoBrush);
        p.setPen(color);
        // The dot covers 5 to 15 pixels from the column's edge, so the text begins at 20; the 24
        // taken off the width leaves 4 free on the right.
        const QRect stateBox(x[1] + 20, y, widths[1] - 24, rowHeight);
        p.drawText(stateBox, Qt::AlignLeft | Qt::AlignVCenter,
                   p.fontMetrics().elidedText(stateText(row), Qt::ElideRight, stateBox.width()));
        p.setPen(ink);
        if (row.hasFigures()) {
            cell(2, y, QLocale().toString(static_cast<qlonglong>(row.today)), true);
            cell(3, y, QLocale().toString(static_cast<qlonglong>(row.total)), true);
            cell(4, y, shortTrend(row.total, row.previous, overview.period.days()), false);
            // One day makes no line, and the horizontal step divides by the number of days less
            // one.
            if (row.perDay.size() > 1) {
                // At least 1, so that a period of zeros divides by 1 and gives a flat line at the
                // bottom.
                const std::int64_t most = std::max<std::int64_t>(
                    1, *std::max_element(row.perDay.begin(), row.perDay.end()));
                const QRectF spark(x[5] + 6, y + 5, widths[5] - 12, rowHeight - 10);
                QPainterPath path;
                for (size_t i = 0; i < row.perDay.size(); ++i) {
                    // Zero is the bottom and the row's own highest day the top: 0, 5 and 10 in a
                    // box 98 wide lie at 0, 49 and 98 across, at the bottom, middle and top. The
                    // heights of two devices therefore cannot be compared.
                    const QPointF point(spark.left() + spark.width() * double(i) /
                                                           double(row.perDay.size() - 1),
                                        spark.bottom() - spark.height() * double(row.perDay[i]) /
                                                             double(most));
                    if (i == 0)
                        path.moveTo(point);
                    else
                        path.lineTo(point);
                }
                p.setPen(QPen(QColor(0x1a, 0x73, 0xe8), 1.5));
                p.drawPath(path);
                // Back to the text colour, as cell() writes the type with the current pen.
                p.setPen(ink);
            }
            cell(6, y, typeName(row.topType), false);
        }
        y += rowHeight;
        p.setPen(QColor(0xf1, 0xf3, 0xf4));
        p.drawLine(margin, y, width - margin, y);
    }
    // Painting has to end before the image is handed out, because the painter would otherwise
    // outlive its hold on it.
    p.end();
    return image;
}

bool COverviewExporter::writePng(const SiteOverview& overview, const QString& filePath,
                                 QString& error)
{
    QSaveFile file(filePath);
    if (!openForWriting(file, filePath, error))
        return false;
    if (!picture(overview).save(&file, "PNG")) {
        // Drops what was written so far, so that a file already at this path stays as it was.
        file.cancelWriting();
        error = tr("The picture of the overview cannot be made.");
        return false;
    }
    return commitWritten(file, filePath, error);
}

// Depends on the file name alone. An unknown ending is refused before any file is opened.
bool COverviewExporter::write(const SiteOverview& overview, const QString& filePath,
                              QString& error)
{
    switch (CDashboardExporter::formatOfFile(filePath)) {
    case CDashboardExporter::Format::Csv:
        return writeCsv(overview, filePath, error);
    case CDashboardExporter::Format::Png:
        return writePng(overview, filePath, error);
    case CDashboardExporter::Format::Pdf:
        return writePdf(overview, filePath, error);
    case CDashboardExporter::Format::Unknown:
        break;
    }
    error = QCoreApplication::translate("EventDashboard::CDashboardExporter",
                                        "The file name \"%1\" must end in .csv, .png or .pdf.")
                .arg(filePath);
    return false;
}

} // namespace EventDashboard
