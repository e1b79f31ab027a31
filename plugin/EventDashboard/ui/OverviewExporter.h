// Writes the site overview to files: CSV with the devices' rows and the site total, a PDF report
// and a PNG picture, in the dashboard's file style.
#pragma once

#include "EventDashboard/logical/SiteOverview.h"

#include <QImage>
#include <QString>

namespace EventDashboard {

class COverviewExporter
{
public:
    // A word a program can test for, for the CSV: "current", "stale", "waiting", "wrong-password",
    // "no-password", "untrusted", "unreachable", "failed".
    static QString stateKey(DeviceRowState state);
    // The state in words: "Current", "Cannot be reached", ...; a row that is not current but has
    // figures adds their fetch time ("Cannot be reached; figures of 25 Dec 2026 10:52").
    static QString stateText(const DeviceRow& row);
    // Why the row is not current, in words with what to do; empty for a current row.
    static QString reasonText(const DeviceRow& row);

    // One UTF-8 text of RFC 4180 records: a head (from, to, total with its trend, today, the
    // rows not current of all), then after an empty line the section "Devices": one row per device in
    // the overview's order and the site total. A row without figures leaves its counts empty.
    static QString toCsv(const SiteOverview& overview);
    static bool writeCsv(const SiteOverview& overview, const QString& filePath, QString& error);
    // An A4 report across the page: period, total and the devices' table, continued on further pages as needed,
    // then why each device that is not current is not.
    static bool writePdf(const SiteOverview& overview, const QString& filePath, QString& error);
    // The picture to send: title, period, site total, then a row per device with its state in
    // colour, its figures and a sparkline of the period by day, on white at print resolution.
    static QImage picture(const SiteOverview& overview);
    static bool writePng(const SiteOverview& overview, const QString& filePath, QString& error);

    // The overview, written in the file name's format (.csv, .pdf, .png). Nothing is written on
    // failure (the file appears only when complete); `error` then says why in words.
    static bool write(const SiteOverview& overview, const QString& filePath, QString& error);
};

} // namespace EventDashboard
