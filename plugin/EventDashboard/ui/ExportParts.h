// What the dashboard's and the overview's files share: RFC 4180 lines, ISO times, the file that
// appears only when complete, and A4 pages that text and tables flow down.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <vector>

class QImage;
class QPainter;
class QPdfWriter;
class QSaveFile;

namespace EventDashboard {
namespace ExportParts {

// One record: every field quoted where it needs it, ended by CR LF.
QString csvLine(const QStringList& fields);
// With the time's UTC offset, for a file that may be read where another time zone holds; empty
// for an invalid time.
QString isoTime(const QDateTime& time);

// False with `error` in words when the file cannot be opened or completed.
bool openForWriting(QSaveFile& file, const QString& filePath, QString& error);
bool commitWritten(QSaveFile& file, const QString& filePath, QString& error);

// Sets up an A4 page at 150 dpi with 15 mm margins, titled, and begins painting on it with a font
// that extracts as written (no ligatures). False with `error` in words when no page can be made.
bool beginPdf(QPdfWriter& writer, QPainter& painter, const QString& title, bool landscape,
              const QString& filePath, QString& error);

// Lays out text lines and table rows down A4 pages, starting a new page when one is full.
class CPdfPages
{
public:
    CPdfPages(QPdfWriter& writer, QPainter& painter);

    int width() const { return m_width; }
    int pageCount() const { return m_pages; }

    void text(const QString& line, int pointSize = 10, bool bold = false);
    void image(const QImage& picture, int height);
    void space(int points);
    // Columns share the width by `weights`; right-aligned where `right` says so. The titles are
    // repeated at the top of every page the table continues on.
    void table(const QStringList& titles, const std::vector<QStringList>& rows,
               const std::vector<int>& weights, const std::vector<bool>& right);

private:
    void ensureRoom(int height);
    void newPage();

    QPdfWriter& m_writer;
    QPainter& m_painter;
    int m_width = 0;
    int m_height = 0;
    int m_y = 0;
    int m_pages = 1;
};

} // namespace ExportParts
} // namespace EventDashboard
