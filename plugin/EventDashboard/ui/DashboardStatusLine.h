// The line under the total: the period shown, when the figures were fetched, the next refresh and
// a Refresh button.
#pragma once

#include "EventDashboard/logical/StatsPeriod.h"

#include <QDate>
#include <QDateTime>
#include <QWidget>

class QLabel;
class QToolButton;

namespace EventDashboard {

class CDashboardStatusLine : public QWidget
{
    Q_OBJECT

public:
    explicit CDashboardStatusLine(QWidget* parent = nullptr);

    // "Last 7 days, 17–23 Dec": the period of the figures shown.
    void setPeriod(const CStatsPeriod& period);
    // A picked period's days under its own title ("Last 90 days, 27 Sep – 25 Dec").
    void setPeriod(const CStatsPeriod& period, const QString& title);
    // "Updated 14:05" for figures of the last search, "As of 14:05 (22 Dec)" for older ones;
    // an invalid time hides it.
    void setFetched(const QDateTime& fetched, bool current);
    // "Next refresh 14:35"; an invalid time hides it.
    void setNextRefresh(const QDateTime& next);

    QString periodText() const;
    QString fetchedText() const;
    QString nextRefreshText() const;

    // "17–23 Dec", "25 Nov – 1 Dec", "20 Dec 2026 – 5 Jan 2027": the days of the period.
    static QString periodDays(const QDate& first, const QDate& last);
    static QString shortDate(const QDate& date);

signals:
    void refreshRequested();

private:
    QLabel* m_pLabelPeriod = nullptr;
    QLabel* m_pLabelUpdated = nullptr;
    QLabel* m_pLabelNextRefresh = nullptr;
    QToolButton* m_pBtnRefresh = nullptr;
};

} // namespace EventDashboard
