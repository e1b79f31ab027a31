// A chart's figures as a sortable table, shown in the chart's place by a toggle in its title row.
#pragma once

#include <QObject>
#include <QStringList>

#include <functional>
#include <string>

class QLayout;
class QSortFilterProxyModel;
class QTableView;
class QToolButton;
class QWidget;

namespace EventDashboard {

class CDashboardModel;
class CFiguresTableModel;

class CChartTableToggle : public QObject
{
    Q_OBJECT
public:
    enum class Kind
    {
        ByType, // one row per bar: event type, events, share of the total, trend
        ByDay,     // one row per day: date, one column per type, total, note (partial, unusual)
        ByWeekHour // one row per weekday (the locale's first first): 24 hours, total
    };

    // Puts the table next to `chart` in the chart's layout (hidden) and the toggle at the end of
    // `buttonRow`. Both are children of the chart's parent; `objectName` names the table.
    CChartTableToggle(Kind kind, QWidget* chart, QLayout* buttonRow, const QString& objectName,
                      QObject* parent);

    // The rows are read from `model` as the table shows them: a refresh makes no cells nobody
    // sees. `model` must stay alive while it is set, and be set again whenever it changes.
    void setModel(const CDashboardModel& model);
    // ByWeekHour: the type whose counts the table shows (the drill-down's); empty: every type.
    void setWeekHourType(const std::string& key) { m_strWeekHourType = key; }
    // Offered as "Export CSV…" in the table's context menu, after "Copy".
    void setExportCsvHandler(std::function<void()> handler) { m_exportCsv = std::move(handler); }
    void setShowsTable(bool table);
    bool showsTable() const;

    QTableView* table() const { return m_pTable; }
    QToolButton* button() const { return m_pButton; }

private:
    void updateButton();
    // Columns as wide as their contents, measured only while the table is shown.
    void fitColumns();

    Kind m_eKind;
    QWidget* m_pChart = nullptr;
    QTableView* m_pTable = nullptr;
    QToolButton* m_pButton = nullptr;
    CFiguresTableModel* m_pItems = nullptr;
    QSortFilterProxyModel* m_pSorted = nullptr;
    std::function<void()> m_exportCsv;
    std::string m_strWeekHourType;
};

} // namespace EventDashboard
