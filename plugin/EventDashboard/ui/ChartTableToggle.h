// A chart's figures as a sortable table, shown in the chart's place by a toggle in its title row.
#pragma once

#include <QObject>
#include <QStringList>

#include <functional>
#include <string>

class QLayout;
class QSortFilterProxyModel;
class QStandardItemModel;
class QTableView;
class QToolButton;
class QWidget;

namespace EventDashboard {

class CDashboardModel;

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
    // Sets the column titles when they differ from the shown ones: new titles size the header's
    // sections again, which is most of an update's time.
    void setTitles(const QStringList& titles);
    // Columns as wide as their contents, measured only while the table is shown.
    void fitColumns();

    Kind m_eKind;
    QWidget* m_pChart = nullptr;
    QTableView* m_pTable = nullptr;
    QToolButton* m_pButton = nullptr;
    QStandardItemModel* m_pItems = nullptr;
    QSortFilterProxyModel* m_pSorted = nullptr;
    QStringList m_lstTitles;
    std::function<void()> m_exportCsv;
    std::string m_strWeekHourType;
};

} // namespace EventDashboard
