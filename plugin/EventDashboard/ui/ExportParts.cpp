// What the dashboard's and the overview's files share.
#include "EventDashboard/ui/ExportParts.h"

#include "TarnelGUIToolkit/TableWidget.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

namespace EventDashboard {
namespace ExportParts {

namespace {

// The context string has to stay as it is for the translation to be found, though the function
// lives elsewhere. Both values go in with one arg() call, so a "%2" within the path is left alone.
QString cannotWrite(const QString& filePath, const QString& why)
{
    return QCoreApplication::translate("EventDashboard::CDashboardExporter",
                                       "The file \"%1\" cannot be written: %2")
        .arg(filePath, why);
}

} // namespace

QString csvLine(const QStringList& fields)
{
    QStringList quoted;
    quoted.reserve(fields.size());
    for (const QString& field : fields)
        quoted << TarnelGUIToolkit::csvField(field);
    return quoted.join(QLatin1Char(',')) + QStringLiteral("\r\n");
}

// Giving the time a fixed offset makes ISODate write it out: 14:00 local time at two hours ahead
// of UTC ends in "14:00:00+02:00", where a plain local time would carry no offset. An invalid time
// gives an empty string.
QString isoTime(const QDateTime& time)
{
    return time.isValid() ? time.toOffsetFromUtc(time.offsetFromUtc()).toString(Qt::ISODate)
                          : QString();
}

// QSaveFile writes to a temporary file, so an existing target keeps its content until
// commitWritten succeeds.
bool openForWriting(QSaveFile& file, const QString& filePath, QString& error)
{
    if (!file.open(QIODevice::WriteOnly)) {
        error = cannotWrite(filePath, file.errorString());
        return false;
    }
    return true;
}

bool commitWritten(QSaveFile& file, const QString& filePath, QString& error)
{
    // A write that failed earlier also surfaces here, because commit() then refuses to replace the
    // target.
    if (!file.commit()) {
        error = cannotWrite(filePath, file.errorString());
        return false;
    }
    return true;
}

bool beginPdf(QPdfWriter& writer, QPainter& painter, const QString& title, bool landscape,
              const QString& filePath, QString& error)
{
    // The page layout and resolution are set before begin(), as CPdfPages later takes its page
    // size from the painter's viewport.
    writer.setPageSize(QPageSize(QPageSize::A4));
    if (landscape)
        writer.setPageOrientation(QPageLayout::Landscape);
    writer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
    writer.setResolution(150);
    writer.setTitle(title);
    writer.setCreator(QStringLiteral("eventdash-client"));
    if (!painter.begin(&writer)) {
        error = cannotWrite(filePath, QCoreApplication::translate(
                                          "EventDashboard::CDashboardExporter", "no PDF page"));
        return false;
    }
    // Without ligatures the text extracts as written ("office", not a joined "ffi" glyph).
    QFont font = painter.font();
    font.setStyleStrategy(QFont::PreferNoShaping);
    painter.setFont(font);
    return true;
}

// The painter must already be active, so beginPdf comes first; the page size is read once and kept
// for all pages. Writer and painter are held by reference and must outlive this object.
CPdfPages::CPdfPages(QPdfWriter& writer, QPainter& painter) : m_writer(writer), m_painter(painter)
{
    m_width = painter.viewport().width();
    m_height = painter.viewport().height();
}

void CPdfPages::text(const QString& line, int pointSize, bool bold)
{
    QFont font = m_painter.font();
    font.setPointSize(pointSize);
    font.setBold(bold);
    m_painter.setFont(font);
    // Measured against the writer, so the height is in the page's units and not the screen's.
    const int height = QFontMetrics(font, &m_writer).lineSpacing();
    ensureRoom(height);
    m_painter.drawText(QRect(0, m_y, m_width, height), Qt::AlignLeft | Qt::AlignVCenter, line);
    m_y += height;
}

void CPdfPages::image(const QImage& picture, int height)
{
    if (picture.isNull())
        return;
    // Reserves the full height asked for, though a wide picture uses less: 1600 x 400 fitted into
    // 1000 x 500 becomes 1000 x 250, and m_y moves on by 250.
    ensureRoom(height);
    const QSize size = picture.size().scaled(m_width, height, Qt::KeepAspectRatio);
    m_painter.drawImage(QRect(0, m_y, size.width(), size.height()), picture);
    m_y += size.height();
}

void CPdfPages::space(int points)
{
    // Points are 1/72 inch, so 12 points at 150 dpi are 25 units. No page is started here; the
    // next drawing call checks the room.
    m_y += points * m_writer.resolution() / 72;
}

void CPdfPages::table(const QStringList& titles, const std::vector<QStringList>& rows,
                      const std::vector<int>& weights, const std::vector<bool>& right)
{
    QFont font = m_painter.font();
    font.setPointSize(9);
    font.setBold(false);
    const int height = QFontMetrics(font, &m_writer).lineSpacing() * 5 / 4;
    int total = 0;
    for (int weight : weights)
        total += weight;
    // Column edges as running sums: weights 1 and 3 on a width of 1000 give 0, 250, 1000. The
    // weights must add up to more than 0, and right needs an entry for each of them.
    std::vector<int> x(weights.size() + 1, 0);
    for (size_t i = 0; i < weights.size(); ++i)
        x[i + 1] = x[i] + m_width * weights[i] / total;

    auto drawRow = [&](const QStringList& cells, bool bold) {
        font.setBold(bold);
        m_painter.setFont(font);
        const QFontMetrics metrics(font, &m_writer);
        const int pad = height / 4;
        for (size_t i = 0; i < weights.size(); ++i) {
            const QRect cell(x[i] + pad, m_y, x[i + 1] - x[i] - 2 * pad, height);
            // A row with too few cells gets blanks through value(); cells beyond the weights are
            // not drawn.
            const QString text =
                metrics.elidedText(cells.value(static_cast<int>(i)), Qt::ElideRight, cell.width());
            m_painter.drawText(cell, (right[i] ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter,
                               text);
        }
        m_y += height;
        if (bold)
            m_painter.drawLine(0, m_y, m_width, m_y);
    };
    // Room for two rows, so the titles do not stand alone at the foot of a page.
    ensureRoom(2 * height);
    drawRow(titles, true);
    for (const QStringList& row : rows) {
        // Not ensureRoom, because the titles have to be repeated after the break.
        if (m_y + height > m_height) {
            newPage();
            drawRow(titles, true);
        }
        drawRow(row, false);
    }
}

void CPdfPages::ensureRoom(int height)
{
    // At the top of a page nothing is broken, so an item taller than the page is drawn there
    // instead of leaving an empty page before it.
    if (m_y > 0 && m_y + height > m_height)
        newPage();
}

void CPdfPages::newPage()
{
    m_writer.newPage();
    m_y = 0;
    ++m_pages;
}

} // namespace ExportParts
} // namespace EventDashboard
