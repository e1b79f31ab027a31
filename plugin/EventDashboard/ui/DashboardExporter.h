// Writes what the dashboard shows to files: CSV with sections, a PNG of the dashboard, a PDF
// report.
#pragma once

#include "EventDashboard/ui/DashboardModel.h"

#include <QImage>
#include <QString>

class QWidget;

namespace EventDashboard {

class CDashboardExporter
{
public:
    enum class Format
    {
        Unknown,
        Csv,
        Png,
        Pdf
    };
    // From the file name's extension (.csv, .png, .pdf; any case).
    static Format formatOfFile(const QString& filePath);

    // One UTF-8 text of RFC 4180 records: a head (device, period, fetch time, total), then the
    // sections per event type, per day and event type, and per task, each after an empty line and
    // a line naming it. Dates in ISO 8601, counts as plain digits.
    static QString toCsv(const CDashboardModel& model, const QString& deviceName);

    // The report's text parts and the two charts as pictures: an A4 page with device, period,
    // fetch time, total and both charts, then the tables per event type and per task, continued
    // on further pages as needed.
    static bool writePdf(const CDashboardModel& model, const QString& deviceName,
                         const QImage& barChart, const QImage& lineChart, const QString& filePath,
                         QString& error);
    // The chart drawn for paper: dark text and grid on white, whatever the window's theme; the
    // chart keeps its look on screen.
    static QImage paperPicture(QWidget& chart);
    static bool writeCsv(const CDashboardModel& model, const QString& deviceName,
                         const QString& filePath, QString& error);
    static bool writePng(const QImage& dashboard, const QString& filePath, QString& error);

    // The charts drawn afresh from the figures for paper, whatever the window shows (a chart shown
    // as a table, a scrolled window, hidden lines): all categories, the print palette, dark text
    // on white, the line chart with its legend. `logical` is the size the chart lays itself out
    // in; the picture has `pixelRatio` times as many pixels.
    static QImage paperChart(const CDashboardModel& model, bool lineChart, const QSize& logical,
                             qreal pixelRatio);
    // The picture to send: title, device, period, fetch time, total and trend, then both charts
    // with their legends, on white at print resolution.
    static QImage reportPicture(const CDashboardModel& model, const QString& deviceName);

    // The dashboard, written in the file name's format. Nothing is written on failure (the file
    // appears only when complete); `error` then says why in words.
    static bool write(const CDashboardModel& model, const QString& deviceName,
                      const QString& filePath, QString& error);
};

} // namespace EventDashboard
