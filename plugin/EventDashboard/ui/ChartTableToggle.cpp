// A chart's figures as a sortable table, shown in the chart's place by a toggle in its title row.
#include "EventDashboard/ui/ChartTableToggle.h"

#include "EventDashboard/ui/DashboardModel.h"
#include "TarnelGUIToolkit/ItemViewCopy.h"

#include <QAbstractButton>
#include <QAbstractTableModel>
#include <QBoxLayout>
#include <QHeaderView>
#include <QLocale>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QToolButton>

namespace EventDashboard {

namespace {

// Counts sort by value; the shown text is in the user's locale.
constexpr int kSortRole = Qt::UserRole + 1;

} // namespace

// The figures of a dashboard model as table rows, each cell made when it is asked for (shown,
// sorted, copied): one row per bar (event type, events, share, trend) or per day (date, one column
// per type, total, note).
class CFiguresTableModel : public QAbstractTableModel
{
public:
    CFiguresTableModel(CChartTableToggle::Kind kind, QObject* parent)
        : QAbstractTableModel(parent), m_eKind(kind)
    {
    }

    // A new model: rows and columns come and go as their numbers change, the rest is changed
    // data. New titles only where they differ, since they size the header's sections again
    // (most of an update's time); no reset, which would as well.
    void show(const CDashboardModel& model, const std::string& weekHourType)
    {
        QStringList titles;
        int rows = 0;
        switch (m_eKind) {
        case CChartTableToggle::Kind::ByType:
            titles = QStringList{CChartTableToggle::tr("Event type"), CChartTableToggle::tr("Events"),
                                 CChartTableToggle::tr("Share"), CChartTableToggle::tr("Trend")};
            rows = static_cast<int>(model.typeRows().size());
            break;
        case CChartTableToggle::Kind::ByWeekHour:
            titles << CChartTableToggle::tr("Weekday");
            for (int h = 0; h < 24; ++h)
                titles << QStringLiteral("%1").arg(h, 2, 10, QLatin1Char('0'));
            titles << CChartTableToggle::tr("Total");
            rows = model.weekHoursState() == CDashboardModel::WeekHoursState::Answered ? 7 : 0;
            break;
        case CChartTableToggle::Kind::ByDay:
            // The line chart's points: days, or the hours, weeks or months of a picked period.
            titles << (model.pointBucket() == TimeBucket::Day ? CChartTableToggle::tr("Date")
                                                              : CChartTableToggle::tr("Start"))
                   << model.keyNames() << CChartTableToggle::tr("Total")
                   << CChartTableToggle::tr("Note");
            rows = model.pointCount();
            break;
        }
        const bool newTitles = titles != m_lstTitles;
        // The old rows and columns go while the old model still answers for them.
        if (rows < m_iRows) {
            beginRemoveRows(QModelIndex(), rows, m_iRows - 1);
            m_iRows = rows;
            endRemoveRows();
        }
        if (titles.size() < m_lstTitles.size()) {
            beginRemoveColumns(QModelIndex(), titles.size(), m_lstTitles.size() - 1);
            m_lstTitles = m_lstTitles.mid(0, titles.size());
            endRemoveColumns();
        }
        m_pModel = &model;
        m_strWeekHourType = weekHourType;
        m_lstPointNames.clear();
        m_bWeekHoursMade = false;
        if (titles.size() > m_lstTitles.size()) {
            beginInsertColumns(QModelIndex(), m_lstTitles.size(), titles.size() - 1);
            m_lstTitles = titles;
            endInsertColumns();
        }
        m_lstTitles = titles;
        if (newTitles && !titles.isEmpty())
            emit headerDataChanged(Qt::Horizontal, 0, titles.size() - 1);
        if (m_iRows > 0 && !m_lstTitles.isEmpty())
            emit dataChanged(index(0, 0), index(m_iRows - 1, m_lstTitles.size() - 1));
        if (rows > m_iRows) {
            beginInsertRows(QModelIndex(), m_iRows, rows - 1);
            m_iRows = rows;
            endInsertRows();
        }
    }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : m_iRows;
    }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : m_lstTitles.size();
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal)
            return role == Qt::DisplayRole && section >= 0 && section < m_lstTitles.size()
                       ? QVariant(m_lstTitles.at(section))
                       : QVariant();
        return role == Qt::DisplayRole ? QVariant(section + 1) : QVariant();
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!m_pModel || !index.isValid() || index.row() >= m_iRows ||
            index.column() >= m_lstTitles.size())
            return QVariant();
        switch (m_eKind) {
        case CChartTableToggle::Kind::ByType:
            return typeCell(index, role);
        case CChartTableToggle::Kind::ByWeekHour:
            return weekHourCell(index, role);
        case CChartTableToggle::Kind::ByDay:
            break;
        }
        return pointCell(index, role);
    }

private:
    // A text: shown, sorted and in its tool tip as it is.
    static QVariant textCell(const QString& text, int role, const QString& toolTip)
    {
        switch (role) {
        case Qt::DisplayRole:
        case kSortRole:
            return text;
        case Qt::ToolTipRole:
            return toolTip;
        default:
            return QVariant();
        }
    }

    // A count in the user's locale, sorted by value; a copy takes the digits, and a count that
    // reached the answer's limit keeps its mark.
    static QVariant countCell(qint64 count, bool clamped, int role, const QString& toolTip)
    {
        switch (role) {
        case Qt::DisplayRole:
            return countText(count, clamped);
        case kSortRole:
            return count;
        case TarnelGUIToolkit::kPlainTextRole:
            return clamped ? QStringLiteral("≥") + QString::number(count) : QString::number(count);
        case Qt::TextAlignmentRole:
            return int(Qt::AlignRight | Qt::AlignVCenter);
        case Qt::ToolTipRole: {
            QString tip = toolTip.isEmpty() ? countText(count, clamped) : toolTip;
            if (clamped)
                tip += QStringLiteral("\n") + CChartTableToggle::tr("CountCutTip");
            return tip;
        }
        default:
            return QVariant();
        }
    }

    QVariant typeCell(const QModelIndex& index, int role) const
    {
        const CDashboardModel& model = *m_pModel;
        if (static_cast<size_t>(index.row()) >= model.typeRows().size())
            return QVariant();
        const DashboardTypeRow& row = model.typeRows()[static_cast<size_t>(index.row())];
        const auto previous = [&] {
            return row.trend.kind == CountTrend::Kind::Unavailable
                       ? row.trend.text(model.dayCount())
                       : model.previousCountText(row.trend.previous);
        };
        switch (index.column()) {
        case 0:
            return textCell(row.name, role, row.name);
        case 1:
            return countCell(row.count, row.clamped, role,
                             role == Qt::ToolTipRole ? previous() : QString());
        case 2: {
            const double share =
                model.total() > 0 ? 100.0 * static_cast<double>(row.count) / model.total() : 0.0;
            switch (role) {
            case Qt::DisplayRole:
                return QLocale().toString(share, 'f', 1) + QStringLiteral(" %");
            case kSortRole:
                return share;
            case TarnelGUIToolkit::kPlainTextRole:
                return QString::number(share, 'f', 1);
            case Qt::TextAlignmentRole:
                return int(Qt::AlignRight | Qt::AlignVCenter);
            default:
                return QVariant();
            }
        }
        default:
            return textCell(row.trend.text(model.dayCount()), role,
                            role == Qt::ToolTipRole ? previous() : QString());
        }
    }

    QVariant pointCell(const QModelIndex& index, int role) const
    {
        const CDashboardModel& model = *m_pModel;
        const int point = index.row();
        const std::vector<std::vector<int64_t>>& grid = model.pointGrid();
        if (point >= model.pointCount())
            return QVariant();
        const size_t column = static_cast<size_t>(index.column());
        if (column == 0) {
            if (m_lstPointNames.isEmpty())
                m_lstPointNames = model.pointNames();
            const QString name = m_lstPointNames.value(point);
            // Sorted in time, not by the words of "Thu 24 Dec 14:00".
            return role == kSortRole ? QVariant(point) : textCell(name, role, name);
        }
        if (column <= grid.size())
            return countCell(grid[column - 1][static_cast<size_t>(point)],
                             model.isClampedPointCount(column - 1, point), role, QString());
        if (column == grid.size() + 1)
            return countCell(model.pointTotal(point), model.isClampedPointTotal(point), role,
                             QString());
        const QString note = model.pointNote(point);
        return textCell(note, role, note);
    }

    // One row per weekday, the locale's first day first: its 24 hours and their total.
    QVariant weekHourCell(const QModelIndex& index, int role) const
    {
        if (!m_bWeekHoursMade) {
            m_weekHours = m_pModel->weekHourGrid(m_strWeekHourType);
            m_weekdays = weekdaysFrom(QLocale().firstDayOfWeek());
            m_bWeekHoursMade = true;
        }
        if (index.row() >= static_cast<int>(m_weekdays.size()))
            return QVariant();
        const int day = m_weekdays[static_cast<size_t>(index.row())];
        const auto& hours = m_weekHours[static_cast<size_t>(day - 1)];
        if (index.column() == 0) {
            const QString name = QLocale().dayName(day, QLocale::LongFormat);
            return textCell(name, role, name);
        }
        if (index.column() <= 24)
            return countCell(hours[static_cast<size_t>(index.column() - 1)], false, role,
                             QString());
        int64_t total = 0;
        for (int64_t count : hours)
            total += count;
        return countCell(total, false, role, QString());
    }

    CChartTableToggle::Kind m_eKind;
    const CDashboardModel* m_pModel = nullptr;
    int m_iRows = 0;
    QStringList m_lstTitles;
    std::string m_strWeekHourType;
    // Made when first asked for.
    mutable QStringList m_lstPointNames;
    mutable bool m_bWeekHoursMade = false;
    mutable WeekHourGrid m_weekHours{};
    mutable std::array<int, 7> m_weekdays{};
};

CChartTableToggle::CChartTableToggle(Kind kind, QWidget* chart, QLayout* buttonRow,
                                     const QString& objectName, QObject* parent)
    : QObject(parent), m_eKind(kind), m_pChart(chart)
{
    QWidget* panel = chart->parentWidget();
    m_pItems = new CFiguresTableModel(kind, this);
    m_pSorted = new QSortFilterProxyModel(this);
    m_pSorted->setSourceModel(m_pItems);
    m_pSorted->setSortRole(kSortRole);
    m_pSorted->setSortCaseSensitivity(Qt::CaseInsensitive);

    m_pTable = new QTableView(panel);
    m_pTable->setObjectName(objectName);
    m_pTable->setModel(m_pSorted);
    m_pTable->setSortingEnabled(true);
    m_pTable->sortByColumn(-1, Qt::AscendingOrder); // the chart's order until a title is clicked
    m_pTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pTable->setTabKeyNavigation(false);
    // Ctrl+A and Ctrl+C take the whole table, its titles first; the menu offers the same.
    new TarnelGUIToolkit::CItemViewCopy(m_pTable, [this] {
        if (m_exportCsv)
            m_exportCsv();
    });
    m_pTable->verticalHeader()->hide();
    m_pTable->horizontalHeader()->setStretchLastSection(true);
    m_pTable->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    m_pTable->setAccessibleName(kind == Kind::ByType  ? tr("Events by type as a table")
                                : kind == Kind::ByDay ? tr("Events by day as a table")
                                                      : tr("Events by weekday and hour as a table"));
    // The corner button (hidden with the row titles) selects every row: it gets a name all the
    // same.
    if (auto* corner = m_pTable->findChild<QAbstractButton*>()) {
        corner->setAccessibleName(tr("Select all"));
        corner->setAccessibleDescription(tr("Selects every row of the table."));
    }
    m_pTable->setSizePolicy(chart->sizePolicy());
    m_pTable->hide();
    if (auto* box = qobject_cast<QBoxLayout*>(panel->layout())) {
        const int at = box->indexOf(chart);
        box->insertWidget(at + 1, m_pTable, at >= 0 ? box->stretch(at) : 0);
    } else if (panel->layout()) {
        panel->layout()->addWidget(m_pTable);
    }

    m_pButton = new QToolButton(buttonRow->parentWidget());
    m_pButton->setObjectName(QStringLiteral("m_pBtnShowTable"));
    m_pButton->setCheckable(true);
    m_pButton->setAccessibleName(kind == Kind::ByType ? tr("Events by type: show as table")
                                 : kind == Kind::ByDay
                                     ? tr("Events by day: show as table")
                                     : tr("Events by weekday and hour: show as table"));
    buttonRow->addWidget(m_pButton);
    connect(m_pButton, &QToolButton::toggled, this, &CChartTableToggle::setShowsTable);
    updateButton();
}

void CChartTableToggle::setModel(const CDashboardModel& model)
{
    m_pItems->show(model, m_strWeekHourType);
    fitColumns();
}

void CChartTableToggle::fitColumns()
{
    if (m_pTable->isHidden())
        return;
    m_pTable->resizeColumnsToContents();
    // Sized by hand, the last column fills the rest only when the header lays its sections out
    // again, which it otherwise does at the next event that reaches it (a pointer passing).
    QHeaderView* header = m_pTable->horizontalHeader();
    header->setStretchLastSection(false);
    header->setStretchLastSection(true);
}

void CChartTableToggle::setShowsTable(bool table)
{
    // The table takes the chart's place at the chart's size: the panels around keep theirs.
    if (table && m_pChart->isVisible())
        m_pTable->setMinimumHeight(m_pChart->height());
    m_pChart->setVisible(!table);
    m_pTable->setVisible(table);
    if (table)
        fitColumns();
    if (m_pButton->isChecked() != table)
        m_pButton->setChecked(table);
    updateButton();
}

bool CChartTableToggle::showsTable() const
{
    return m_pButton->isChecked();
}

void CChartTableToggle::updateButton()
{
    m_pButton->setText(m_pButton->isChecked() ? tr("Show as chart") : tr("Show as table"));
}

} // namespace EventDashboard
