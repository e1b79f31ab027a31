// The site overview: the site's total on top, then one row per registered device with its state,
// its figures and a sparkline of the period by day. A row opens that device's dashboard.
#pragma once

#include "EventDashboard/logical/NamedPeriod.h"
#include "EventDashboard/logical/SiteOverview.h"

#include <QStyledItemDelegate>
#include <QWidget>

#include <string>

class QLabel;
class QMenu;
class QPushButton;
class QSortFilterProxyModel;
class QTableView;

namespace EventDashboard {

class COverviewModel;
class CPeriodPicker;

// Paints a row's period by day as a line in its cell: dimmed for old figures, nothing without any.
class CSparklineDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The points of the line within `area`, oldest day first: the least count on its bottom,
    // the largest on its top (a flat line in the middle when all are equal).
    static QVector<QPointF> points(const QVector<qlonglong>& perDay, const QRectF& area);
};

class COverviewPage : public QWidget
{
    Q_OBJECT
    // Read by the client (by name) to wait for the first round before a screenshot.
    Q_PROPERTY(bool searchPending READ isSearchPending NOTIFY searchPendingChanged)

public:
    explicit COverviewPage(QWidget* parent = nullptr);
    ~COverviewPage() override;

    // The rows to show, their ages told against `now`; the table keeps its sort and the
    // selected device.
    void setOverview(const SiteOverview& overview,
                     const QDateTime& now = QDateTime::currentDateTime());
    // A round is asking the devices: Refresh gives way to Cancel, the header says so.
    void setRoundRunning(bool running);
    bool isRoundRunning() const { return m_bRoundRunning; }
    // True from the start of the first round until it has ended: the figures are still on the way.
    bool isSearchPending() const { return m_bSearchPending; }
    // Writes the rows shown to a file in the format of its extension (.csv, .pdf, .png); nothing
    // is written on failure, and `error` says why. The Export menu asks for the file first.
    bool exportTo(const QString& filePath, QString& error) const;
    // "site-overview-2026-12-25" (without extension).
    static QString defaultExportBaseName();

    COverviewModel* model() const { return m_pModel; }
    QSortFilterProxyModel* sortedModel() const { return m_pSorted; }
    QTableView* table() const { return m_pTable; }
    QPushButton* refreshButton() const { return m_pBtnRefresh; }
    QPushButton* cancelButton() const { return m_pBtnCancel; }
    QPushButton* exportButton() const { return m_pBtnExport; }
    QLabel* totalLabel() const { return m_pLabelTotal; }
    QLabel* summaryLabel() const { return m_pLabelSummary; }
    CPeriodPicker* periodPicker() const { return m_pPeriodPicker; }
    QLabel* periodLabel() const { return m_pLabelPeriod; }
    // Shows the period the rows are asked for, without telling anyone.
    void setPeriodChoice(const PeriodChoice& choice);
    // The device of the row that has the keyboard; empty when none.
    std::string selectedDevice() const;
    // Puts the keyboard on that device's row (selected and in view).
    void selectDevice(const std::string& deviceId);
    // What the user can do about the selected row's failure: Enter password… for a missing or
    // refused password, Trust certificate… for one not trusted; none otherwise (-1).
    static int fixOf(const DeviceRow& row);
    // The button of that fix, shown below the total for the selected row.
    QPushButton* fixButton() const { return m_pBtnFix; }

signals:
    // The user opened a row (click, Enter or Return): that device's dashboard.
    void deviceOpened(const QString& deviceId);
    void refreshRequested();
    // The user picked another period for every row.
    void periodPicked(const EventDashboard::PeriodChoice& choice);
    void cancelRequested();
    // The user asked for the fix (a Pelgast::DeviceFix) of that device's failure.
    void fixRequested(const QString& deviceId, int fix);
    void searchPendingChanged(bool pending);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void openRow(const QModelIndex& index);
    // Asks for a file of that format ("csv", "pdf", "png") and writes the overview to it.
    void exportAs(const QString& format);
    void updateHeader();
    // The fix button follows the selected row.
    void updateFix();
    void retranslate();

    COverviewModel* m_pModel = nullptr;
    QSortFilterProxyModel* m_pSorted = nullptr;
    QTableView* m_pTable = nullptr;
    QLabel* m_pLabelTitle = nullptr;
    CPeriodPicker* m_pPeriodPicker = nullptr;
    QLabel* m_pLabelPeriod = nullptr;
    QLabel* m_pLabelTotal = nullptr;
    QLabel* m_pLabelSummary = nullptr;
    QPushButton* m_pBtnRefresh = nullptr;
    QPushButton* m_pBtnCancel = nullptr;
    QPushButton* m_pBtnExport = nullptr;
    QPushButton* m_pBtnFix = nullptr;
    QMenu* m_pExportMenu = nullptr;
    bool m_bRoundRunning = false;
    bool m_bRoundStarted = false;
    bool m_bSearchPending = false;
};

} // namespace EventDashboard
