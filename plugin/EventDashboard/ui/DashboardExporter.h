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

    // The dashboard, written in the file name's format. Nothing is written on failure (the file
    // appears only when complete); `error` then says why in words.
    static bool write(const CDashboardModel& model, const QString& deviceName, QWidget& dashboard,
                      QWidget& barChart, QWidget& lineChart, const QString& filePath,
                      QString& error);
};

} // namespace EventDashboard
