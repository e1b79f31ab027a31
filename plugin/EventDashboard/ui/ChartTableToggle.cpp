// A chart's figures as a sortable table, shown in the chart's place by a toggle in its title row.
#include "EventDashboard/ui/ChartTableToggle.h"

#include "EventDashboard/ui/DashboardModel.h"
#include "TarnelGUIToolkit/ItemViewCopy.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QHeaderView>
#include <QLocale>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>

namespace EventDashboard {

namespace {

// Counts sort by value; the shown text is in the user's locale.
constexpr int kSortRole = Qt::UserRole + 1;

QStandardItem* textItem(const QString& text)
{
    auto* item = new QStandardItem(text);
    item->setData(text, kSortRole);
    item->setToolTip(text);
    item->setEditable(false);
    return item;
}

QStandardItem* countItem(qint64 count, const QString& toolTip = QString(), bool clamped = false)
{
    auto* item = new QStandardItem(countText(count, clamped));
    item->setData(count, kSortRole);
    // A copy takes the digits; a count that reached the answer's limit keeps its mark.
    item->setData(clamped ? QStringLiteral("≥") + QString::number(count) : QString::number(count),
                  TarnelGUIToolkit::kPlainTextRole);
    item->setData(int(Qt::AlignRight | Qt::AlignVCenter), Qt::TextAlignmentRole);
    QString tip = toolTip.isEmpty() ? item->text() : toolTip;
    if (clamped)
        tip += QStringLiteral("\n") + CChartTableToggle::tr("CountCutTip");
    item->setToolTip(tip);
    item->setEditable(false);
    return item;
}

} // namespace

CChartTableToggle::CChartTableToggle(Kind kind, QWidget* chart, QLayout* buttonRow,
                                     const QString& objectName, QObject* parent)
    : QObject(parent), m_eKind(kind), m_pChart(chart)
{
    QWidget* panel = chart->parentWidget();
    m_pItems = new QStandardItemModel(this);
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
    m_pItems->removeRows(0, m_pItems->rowCount());
    const int days = model.dayCount();
    if (m_eKind == Kind::ByType) {
        setTitles({tr("Event type"), tr("Events"), tr("Share"), tr("Trend")});
        for (const DashboardTypeRow& row : model.typeRows()) {
            const double share =
                model.total() > 0 ? 100.0 * static_cast<double>(row.count) / model.total() : 0.0;
            auto* shareItem =
                new QStandardItem(QLocale().toString(share, 'f', 1) + QStringLiteral(" %"));
            shareItem->setData(share, kSortRole);
            shareItem->setData(QString::number(share, 'f', 1), TarnelGUIToolkit::kPlainTextRole);
            shareItem->setData(int(Qt::AlignRight | Qt::AlignVCenter), Qt::TextAlignmentRole);
            shareItem->setEditable(false);
            const QString trend = row.trend.text(days);
            const QString previous = row.trend.kind == CountTrend::Kind::Unavailable
                                         ? trend
                                         : model.previousCountText(row.trend.previous);
            auto* trendItem = textItem(trend);
            trendItem->setToolTip(previous);
            m_pItems->appendRow({textItem(row.name), countItem(row.count, previous, row.clamped),
                                 shareItem, trendItem});
        }
    } else if (m_eKind == Kind::ByWeekHour) {
        QStringList titles{tr("Weekday")};
        for (int h = 0; h < 24; ++h)
            titles << QStringLiteral("%1").arg(h, 2, 10, QLatin1Char('0'));
        titles << tr("Total");
        setTitles(titles);
        const QLocale locale;
        const WeekHourGrid grid = model.weekHoursState() == CDashboardModel::WeekHoursState::Answered
                                      ? model.weekHourGrid(m_strWeekHourType)
                                      : WeekHourGrid{};
        if (model.weekHoursState() == CDashboardModel::WeekHoursState::Answered)
            for (int day : weekdaysFrom(locale.firstDayOfWeek())) {
                const auto& hours = grid[static_cast<size_t>(day - 1)];
                QList<QStandardItem*> items{textItem(locale.dayName(day, QLocale::LongFormat))};
                int64_t total = 0;
                for (int64_t count : hours) {
                    items << countItem(count);
                    total += count;
                }
                items << countItem(total);
                m_pItems->appendRow(items);
            }
    } else {
        // The line chart's points: days, or the hours, weeks or months of a picked period.
        QStringList titles{model.pointBucket() == TimeBucket::Day ? tr("Date") : tr("Start")};
        titles << model.keyNames() << tr("Total") << tr("Note");
        setTitles(titles);
        const QStringList labels = model.pointNames();
        const std::vector<std::vector<int64_t>>& grid = model.pointGrid();
        for (int point = 0; point < model.pointCount() && point < labels.size(); ++point) {
            QStandardItem* start = textItem(labels.at(point));
            // Sorted in time, not by the words of "Thu 24 Dec 14:00".
            start->setData(point, kSortRole);
            QList<QStandardItem*> items{start};
            for (size_t k = 0; k < grid.size(); ++k)
                items << countItem(grid[k][static_cast<size_t>(point)], QString(),
                                   model.isClampedPointCount(k, point));
            items << countItem(model.pointTotal(point), QString(),
                               model.isClampedPointTotal(point));
            items << textItem(model.pointNote(point));
            m_pItems->appendRow(items);
        }
    }
    fitColumns();
}

void CChartTableToggle::setTitles(const QStringList& titles)
{
    if (titles == m_lstTitles)
        return;
    m_lstTitles = titles;
    m_pItems->setColumnCount(titles.size());
    m_pItems->setHorizontalHeaderLabels(titles);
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
