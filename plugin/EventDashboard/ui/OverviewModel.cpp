// The site overview's table model.
#include "EventDashboard/ui/OverviewModel.h"

#include "EventDashboard/catalogue/EventTypeCatalogue.h"
#include "EventDashboard/ui/DashboardStatusLine.h"

#include <QLocale>
#include <QPainter>
#include <QPixmap>

#include <algorithm>

namespace EventDashboard {

namespace {

// On the overview's dark table (#191d25) each of these stands at least 4.5 : 1.
constexpr QRgb kCurrentColor = 0x3ddc5f;
// These values carry no alpha part; QColor made from a QRgb ignores it and is opaque.
constexpr QRgb kStaleColor = 0xfaa643;
constexpr QRgb kWaitingColor = 0xa9b1be;
constexpr QRgb kProblemColor = 0xff7b7f;
constexpr QRgb kTextColor = 0xd5d9e0;
// Figures that are not those of the last round.
constexpr QRgb kDimColor = 0x7d8594;

// A round swatch of the state's colour (a plain colour would be drawn as a square).
QPixmap stateDot(DeviceRowState state)
{
    QPixmap dot(12, 12);
    // A new pixmap has undefined content, and the corners around the dot must let the row's
    // background through.
    dot.fill(Qt::transparent);
    QPainter painter(&dot);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(COverviewModel::stateColor(state));
    // One pixel inside the pixmap, so that the smoothed edge is not cut off.
    painter.drawEllipse(QRectF(1, 1, 10, 10));
    return dot;
}

// The cast picks one overload of QLocale::toString(), since std::int64_t is long on some platforms
// and matches none exactly.
QString number(std::int64_t n)
{
    return QLocale().toString(static_cast<qlonglong>(n));
}

// Stands for "not known", so that a device that has not answered is not read as one that counted
// 0.
QString noFigure()
{
    return QStringLiteral("\u2014");
}

} // namespace

COverviewModel::COverviewModel(QObject* parent) : QAbstractTableModel(parent)
{
    // The type in which PerDayRole hands out the daily counts.
    qRegisterMetaType<QVector<qlonglong>>();
}

// Takes over a new round of figures and tells the views as little as possible. If the same devices
// stand in the same order, the cells are refreshed in place and a selection survives; A, B
// becoming B, A or just A resets the model. The comparisons must come before the new overview is
// stored, as they need the old one.
void COverviewModel::setOverview(const SiteOverview& overview, const QDateTime& now)
{
    // The sizes are compared first because std::equal() reads as many rows from the old list as
    // the new one has.
    const bool sameRows =
        overview.rows.size() == m_overview.rows.size() &&
        std::equal(overview.rows.begin(), overview.rows.end(), m_overview.rows.begin(),
                   [](const DeviceRow& a, const DeviceRow& b) { return a.deviceId == b.deviceId; });
    // Views have to hear of a reset before the rows change, hence the two separate halves around
    // the assignment.
    if (!sameRows)
        beginResetModel();
    // The date counts too: past midnight the same period may no longer end today, and the title
    // "Today so far" has to become "Last day".
    const bool samePeriod =
        overview.period == m_overview.period && overview.choice == m_overview.choice &&
        (m_now.date() == now.date() || !m_now.isValid());
    m_overview = overview;
    m_now = now;
    if (!sameRows) {
        endResetModel();
    } else if (!m_overview.rows.empty()) {
        // An empty table is left out, as its last row would be -1 and the index invalid.
        emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
    }
    // The column titles name the period.
    if (!samePeriod)
        emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
}

QString COverviewModel::periodTitle() const
{
    // The namespace is spelled out because this method's own name hides the free function that
    // names a period.
    if (m_overview.choice && m_overview.choice->name != PeriodName::Custom)
        return EventDashboard::periodTitle(m_overview.choice->name);
    // Reached with a custom choice, or with no choice at all. A valid period without a choice is
    // named by its length below.
    if (m_overview.choice || !m_overview.period.isValid())
        return tr("Period");
    return tr("Last %n day(s)", nullptr, m_overview.period.days());
}

// The title with its days, for tips and descriptions, where the short title of the column is not
// enough.
QString COverviewModel::periodText() const
{
    if (!m_overview.period.isValid())
        return periodTitle();
    const QString days = CDashboardStatusLine::periodDays(m_overview.period.firstDay(),
                                                          m_overview.period.lastDay());
    // A custom range is its days.
    if (m_overview.choice && m_overview.choice->name == PeriodName::Custom)
        return days;
    return tr("%1, %2").arg(periodTitle(), days);
}

// Decides between "today so far" and "last day" in titles and descriptions. As long as the period
// or the time is unknown it answers yes, so an empty table starts with "Today so far".
bool COverviewModel::periodEndsToday() const
{
    return !m_overview.period.isValid() || !m_now.isValid() ||
           m_overview.period.lastDay() == m_now.date();
}

int COverviewModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a cell, and the cells of a table have no children.
    return parent.isValid() ? 0 : static_cast<int>(m_overview.rows.size());
}

int COverviewModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

// Gives -1 for an unknown device. The row holds until the next setOverview(), which may reorder
// the rows.
int COverviewModel::rowOf(const std::string& deviceId) const
{
    for (size_t i = 0; i < m_overview.rows.size(); ++i)
        if (m_overview.rows[i].deviceId == deviceId)
            return static_cast<int>(i);
    return -1;
}

// The day is left out when it is that of the last setOverview(), not of the clock at this moment:
// "figures of 14:05" today, "figures of 24 Dec 14:05" on the day after.
QString COverviewModel::ageText(const QDateTime& fetched) const
{
    const QLocale locale;
    const QString time = locale.toString(fetched.time(), QStringLiteral("HH:mm"));
    if (fetched.date() == m_now.date())
        return tr("figures of %1").arg(time);
    return tr("figures of %1 %2")
        .arg(locale.toString(fetched.date(), QStringLiteral("d MMM")), time);
}

// The state to put into words, which can differ from row.state. Only Stale and Waiting give way to
// an earlier failure; a row that is Current stays so even if failureState still holds one.
DeviceRowState COverviewModel::shownState(const DeviceRow& row)
{
    // Old figures say why the last round failed ("Cannot be reached; figures of 14:05"), and so
    // does a row asked again after a failure ("Cannot be reached, asking…"), not "Waiting".
    const bool failed = row.failureState != DeviceRowState::Current &&
                        row.failureState != DeviceRowState::Stale &&
                        row.failureState != DeviceRowState::Waiting;
    if (failed && (row.state == DeviceRowState::Stale || row.state == DeviceRowState::Waiting))
        return row.failureState;
    return row.state;
}

QString COverviewModel::stateText(const DeviceRow& row) const
{
    const DeviceRowState shown = shownState(row);
    QString words;
    switch (shown) {
    case DeviceRowState::Current:
        words = tr("Current");
        break;
    case DeviceRowState::Stale:
        words = row.hasFigures() ? tr("Stale: %1").arg(ageText(row.fetched)) : tr("Stale");
        break;
    case DeviceRowState::Waiting:
        // Returns at once, since these words already say that an answer is awaited and "asking…"
        // would repeat it.
        return tr("Waiting for the device…");
    case DeviceRowState::WrongPassword:
        words = tr("Wrong password");
        break;
    case DeviceRowState::NoPassword:
        words = tr("No password");
        break;
    case DeviceRowState::Untrusted:
        words = tr("Certificate not trusted");
        break;
    case DeviceRowState::Unreachable:
        words = tr("Cannot be reached");
        break;
    case DeviceRowState::Failed:
        words = tr("Device error");
        break;
    }
    // A problem row that still shows earlier figures says how old they are.
    if (shown != DeviceRowState::Current && shown != DeviceRowState::Stale && row.hasFigures())
        words = tr("%1; %2").arg(words, ageText(row.fetched));
    // Comes after the age, so the parts add up to "Cannot be reached; figures of 14:05, asking…".
    if (row.asking)
        words = tr("%1, asking…").arg(words);
    return words;
}

// Static because stateDot() needs it without a model. The failing states share one colour, and the
// words tell them apart.
QColor COverviewModel::stateColor(DeviceRowState state)
{
    switch (state) {
    case DeviceRowState::Current:
        return QColor(kCurrentColor);
    case DeviceRowState::Stale:
        return QColor(kStaleColor);
    case DeviceRowState::Waiting:
        return QColor(kWaitingColor);
    case DeviceRowState::WrongPassword:
    case DeviceRowState::NoPassword:
    case DeviceRowState::Untrusted:
    case DeviceRowState::Unreachable:
    case DeviceRowState::Failed:
        break;
    }
    return QColor(kProblemColor);
}

// Says in words what the sparkline draws: 3, 0 and 5 give 3 days, 0 to 5 a day, last 5. The test
// for an empty list also protects the reads of the least, most and last value below.
QString COverviewModel::sparklineText(const std::vector<std::int64_t>& perDay)
{
    if (perDay.empty())
        return tr("No figures by day yet");
    const auto [least, most] = std::minmax_element(perDay.begin(), perDay.end());
    return tr("%n day(s), %1 to %2 a day, last %3", nullptr, static_cast<int>(perDay.size()))
        .arg(number(*least), number(*most), number(perDay.back()));
}

QString COverviewModel::trendText(const DeviceRow& row) const
{
    if (!row.hasFigures())
        return noFigure();
    return CountTrend::of(row.total, row.previous).text(m_overview.period.days());
}

// The form for the narrow column; trendText() gives the full sentence for the tip and for screen
// readers.
QString COverviewModel::shortTrendText(const DeviceRow& row) const
{
    if (!row.hasFigures())
        return noFigure();
    const CountTrend trend = CountTrend::of(row.total, row.previous);
    if (trend.kind != CountTrend::Kind::Up && trend.kind != CountTrend::Kind::Down)
        return trend.text(m_overview.period.days());
    // The arrow and the change; what it compares with is the column's, said once in its title's
    // tip (and in full to a screen reader).
    const QString full = trend.text(m_overview.period.days());
    // Keeps the text up to and including its first percent sign. A translation of the trend must
    // therefore keep the number and the sign at its start, since without a sign nothing would be
    // left.
    return full.left(full.indexOf(QLatin1Char('%')) + 1);
}

// Puts the whole row into one sentence, so that a screen reader on the device's name need not
// visit the other columns. A row without figures gives its state and, if known, the reason.
QString COverviewModel::rowDescription(const DeviceRow& row) const
{
    QStringList parts;
    parts << stateText(row);
    if (row.hasFigures()) {
        parts << tr("%1 events (%2)").arg(number(row.total), periodText())
              << (periodEndsToday() ? tr("%1 today so far") : tr("%1 on the last day"))
                     .arg(number(row.today))
              << trendText(row)
              << sparklineText(row.perDay);
        if (!row.topType.empty())
            parts << tr("most frequent: %1")
                         .arg(getEventTypeName(QString::fromStdString(row.topType)));
    }
    if (!row.failure.code.isZero() && !row.failure.reason.empty())
        parts << QString::fromStdString(row.failure.reason);
    return parts.join(QStringLiteral(", "));
}

QVariant COverviewModel::displayData(const DeviceRow& row, int column) const
{
    switch (column) {
    case DeviceColumn:
        return row.name;
    case StateColumn:
        return stateText(row);
    case TodayColumn:
        return row.hasFigures() ? number(row.today) : noFigure();
    case TotalColumn:
        return row.hasFigures() ? number(row.total) : noFigure();
    case TrendColumn:
        return shortTrendText(row);
    case ByDayColumn:
        // Painted by the sparkline's delegate; the words are for a screen reader.
        return QVariant();
    case TopTypeColumn:
        if (!row.hasFigures())
            return noFigure();
        // "none" means that the device answered and had no events; the dash above means that there
        // are no figures.
        return row.topType.empty() ? tr("none")
                                   : getEventTypeName(QString::fromStdString(row.topType));
    default:
        return QVariant();
    }
}

// Gives raw numbers in place of the displayed texts, because as text "1,000" would sort before
// "999".
QVariant COverviewModel::sortData(const DeviceRow& row, int column) const
{
    // A row without figures sorts below every count, zero included.
    const qlonglong none = -1;
    switch (column) {
    case DeviceColumn:
        return row.name;
    case StateColumn:
        // Sorts by the enumerators' order, so rearranging DeviceRowState changes the order of the
        // rows. It takes row.state, not the state shown in words.
        return static_cast<int>(row.state);
    case TodayColumn:
        return row.hasFigures() ? qlonglong(row.today) : none;
    case TotalColumn:
        return row.hasFigures() ? qlonglong(row.total) : none;
    case TrendColumn: {
        // A change against an empty previous period is more than any percentage; no trend
        // at all is less than any.
        if (!row.hasFigures() || !row.previous)
            return -1e300;
        // Without a percentage there is still a previous count here. A total of 5 then sorts as
        // 1e300, above any percentage, and a total of 0 as no change. The column's values are all
        // doubles, so they compare as numbers.
        if (const std::optional<double> percent = row.trendPercent())
            return *percent;
        return row.total > 0 ? 1e300 : 0.0;
    }
    case ByDayColumn: {
        // Rows sort by the last day's count; figures without any days rank with the rows that have
        // none.
        qlonglong last = row.perDay.empty() ? none : qlonglong(row.perDay.back());
        return row.hasFigures() ? last : none;
    }
    case TopTypeColumn:
        return displayData(row, column);
    default:
        return QVariant();
    }
}

QVariant COverviewModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= ColumnCount)
        return QVariant();
    const DeviceRow& row = m_overview.rows[static_cast<size_t>(index.row())];
    const int column = index.column();
    // Needs figures to be true, so the dashes of a device that never answered keep the normal text
    // colour.
    const bool dim = row.hasFigures() && row.state != DeviceRowState::Current;
    switch (role) {
    case Qt::DisplayRole:
        return displayData(row, column);
    case SortRole:
        return sortData(row, column);
    case PerDayRole: {
        // Converted to the registered list type, which a QVariant can carry to the delegate.
        QVector<qlonglong> days;
        days.reserve(static_cast<int>(row.perDay.size()));
        for (std::int64_t n : row.perDay)
            days << qlonglong(n);
        return QVariant::fromValue(days);
    }
    case DeviceIdRole:
        return QString::fromStdString(row.deviceId);
    case DimRole:
        return dim;
    case Qt::ForegroundRole:
        // Figures there but old stay amber whatever the cause.
        if (column == StateColumn)
            return stateColor(row.state == DeviceRowState::Stale ? row.state : shownState(row));
        // The name does not age with the figures, so it is not dimmed.
        if (column == DeviceColumn)
            return QColor(kTextColor);
        return QColor(dim ? kDimColor : kTextColor);
    case Qt::DecorationRole:
        // The state's colour beside its words as well: the colour alone never tells it.
        return column == StateColumn
                   ? QVariant(stateDot(row.state == DeviceRowState::Stale ? row.state
                                                                          : shownState(row)))
                   : QVariant();
    case Qt::TextAlignmentRole:
        // Converted to int because views read this role as a plain number.
        if (column == TodayColumn || column == TotalColumn)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::ToolTipRole:
        // Without a reason the state has no tip, as none of the tests that follow match its
        // column.
        if (column == StateColumn && !row.failure.code.isZero() && !row.failure.reason.empty())
            return QString::fromStdString(row.failure.reason);
        if (column == ByDayColumn)
            return sparklineText(row.perDay);
        if (column == TrendColumn)
            return trendText(row);
        if (column == TotalColumn && row.hasFigures())
            return tr("%1 events (%2)").arg(number(row.total), periodText());
        return QVariant();
    case Qt::AccessibleTextRole:
        // A row without figures passes an empty list, so that it reads "No figures by day yet" and
        // not old or zero counts.
        if (column == ByDayColumn)
            return sparklineText(row.hasFigures() ? row.perDay : std::vector<std::int64_t>());
        if (column == TrendColumn)
            return trendText(row);
        return displayData(row, column);
    case Qt::AccessibleDescriptionRole:
        if (column == DeviceColumn)
            return rowDescription(row);
        if (column == ByDayColumn)
            return tr("Events by day over the period");
        return QVariant();
    default:
        return QVariant();
    }
}

// The tips of particular columns are answered before other roles are turned away, so the remaining
// columns get no tip and do not repeat their title in one.
QVariant COverviewModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return QVariant();
    if (role == Qt::TextAlignmentRole)
        return (section == TodayColumn || section == TotalColumn)
                   ? int(Qt::AlignRight | Qt::AlignVCenter)
                   : int(Qt::AlignLeft | Qt::AlignVCenter);
    if (role == Qt::ToolTipRole && section == TrendColumn)
        return tr("Against the same time %n day(s) earlier", nullptr, m_overview.period.days());
    if (role == Qt::ToolTipRole && (section == TotalColumn || section == ByDayColumn))
        return periodText();
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)
        return QVariant();
    switch (section) {
    case DeviceColumn:
        return tr("Device");
    case StateColumn:
        return tr("State");
    case TodayColumn:
        // Depends on the date given to setOverview(), which is why that method announces new
        // titles when the day changes.
        return periodEndsToday() ? tr("Today so far") : tr("Last day");
    case TotalColumn:
        return periodTitle();
    case TrendColumn:
        return tr("Trend");
    case ByDayColumn:
        return tr("By day");
    case TopTypeColumn:
        return tr("Most frequent type");
    default:
        return QVariant();
    }
}

// Compares like with like: a device counts on both sides or on neither. With 120 against 100 for
// one device and 50 without a previous count for another, it compares 120 with 100 and leaves the
// 50 out. The exporter's site trend is stricter and gives no previous total in that case.
CountTrend siteTrend(const SiteOverview& overview)
{
    std::int64_t total = 0;
    std::int64_t previous = 0;
    bool any = false;
    for (const DeviceRow& row : overview.rows) {
        if (!row.hasFigures() || !row.previous)
            continue;
        any = true;
        total += row.total;
        previous += *row.previous;
    }
    // With no comparable device the result is a default CountTrend, not a comparison of 0 with 0.
    return any ? CountTrend::of(total, previous) : CountTrend();
}

} // namespace EventDashboard
