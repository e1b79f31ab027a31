// The status line under the dashboard's total.
#include "EventDashboard/ui/DashboardStatusLine.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QStyle>
#include <QToolButton>

namespace EventDashboard {

namespace {

// Wall-clock time alone, in 24-hour form whatever the locale prefers: 22 Dec 14:05:59 gives
// "14:05". The date is lost here, so a caller whose time may lie on another day has to add it.
QString timeText(const QDateTime& time)
{
    return QLocale().toString(time.time(), QStringLiteral("HH:mm"));
}

} // namespace

CDashboardStatusLine::CDashboardStatusLine(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("m_pWidStatusLine"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(24);

    m_pLabelPeriod = new QLabel(this);
    m_pLabelPeriod->setObjectName(QStringLiteral("m_pLabelPeriod"));
    m_pLabelUpdated = new QLabel(this);
    m_pLabelUpdated->setObjectName(QStringLiteral("m_pLabelUpdated"));
    m_pLabelNextRefresh = new QLabel(this);
    m_pLabelNextRefresh->setObjectName(QStringLiteral("m_pLabelNextRefresh"));

    m_pBtnRefresh = new QToolButton(this);
    // The dialog's applyTabOrder looks this button up by its object name; under another name it
    // would drop out of the explicit tab order.
    m_pBtnRefresh->setObjectName(QStringLiteral("m_pBtnRefresh"));
    m_pBtnRefresh->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    m_pBtnRefresh->setText(tr("RefreshNow"));
    m_pBtnRefresh->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_pBtnRefresh->setToolTip(tr("RefreshNowTip"));
    m_pBtnRefresh->setAccessibleName(tr("RefreshNow"));
    m_pBtnRefresh->setFocusPolicy(Qt::StrongFocus);
    connect(m_pBtnRefresh, &QToolButton::clicked, this, &CDashboardStatusLine::refreshRequested);

    // The stretches at both ends centre the row. The dialog inserts by position, its period picker
    // at index 1 and its chips before the last item, so both stretches must stay the outermost
    // items.
    layout->addStretch(1);
    layout->addWidget(m_pLabelPeriod);
    layout->addWidget(m_pLabelUpdated);
    layout->addWidget(m_pLabelNextRefresh);
    layout->addWidget(m_pBtnRefresh);
    layout->addStretch(1);

    // Hidden until a valid time arrives, so that an empty label does not take up the row's
    // spacing.
    m_pLabelUpdated->hide();
    m_pLabelNextRefresh->hide();
}

QString CDashboardStatusLine::shortDate(const QDate& date)
{
    return QLocale().toString(date, QStringLiteral("d MMM"));
}

QString CDashboardStatusLine::periodDays(const QDate& first, const QDate& last)
{
    const QLocale locale;
    // The year is compared first: 20 Dec 2026 and 5 Dec 2027 share a month, and the later tests
    // would write them as "20–5 Dec".
    if (first.year() != last.year())
        return locale.toString(first, QStringLiteral("d MMM yyyy")) + QStringLiteral(" – ") +
               locale.toString(last, QStringLiteral("d MMM yyyy"));
    if (first.month() != last.month())
        return shortDate(first) + QStringLiteral(" – ") + shortDate(last);
    // Within one month only the last day carries the month. A single day is written twice, as in
    // "5–5 Dec".
    return QString::number(first.day()) + QStringLiteral("–") + shortDate(last);
}

void CDashboardStatusLine::setPeriod(const CStatsPeriod& period)
{
    const QString days = periodDays(period.firstDay(), period.lastDay());
    // Every period that is not the 7-day one gets the 31-day wording, so a picked period goes
    // through the overload with a title.
    m_pLabelPeriod->setText(period.is7Days() ? tr("PeriodLast7Days").arg(days)
                                             : tr("PeriodLast31Days").arg(days));
}

void CDashboardStatusLine::setPeriod(const CStatsPeriod& period, const QString& title)
{
    m_pLabelPeriod->setText(title + QStringLiteral(", ") +
                            periodDays(period.firstDay(), period.lastDay()));
}

void CDashboardStatusLine::setFetched(const QDateTime& fetched, bool current)
{
    // The dialog passes a null time while figures load, which takes the old time off the row.
    if (!fetched.isValid()) {
        m_pLabelUpdated->clear();
        m_pLabelUpdated->hide();
        return;
    }
    m_pLabelUpdated->setText(
        current ? tr("UpdatedAt").arg(timeText(fetched))
                : tr("FiguresAsOf").arg(timeText(fetched), shortDate(fetched.date())));
    m_pLabelUpdated->show();
}

void CDashboardStatusLine::setNextRefresh(const QDateTime& next)
{
    if (!next.isValid()) {
        m_pLabelNextRefresh->clear();
        m_pLabelNextRefresh->hide();
        return;
    }
    m_pLabelNextRefresh->setText(tr("NextRefreshAt").arg(timeText(next)));
    m_pLabelNextRefresh->show();
}

QString CDashboardStatusLine::periodText() const
{
    return m_pLabelPeriod->text();
}

QString CDashboardStatusLine::fetchedText() const
{
    // Tests the label's own hidden flag, not isVisible(), which is also false while a parent
    // window is not shown and would lose a text already set.
    return m_pLabelUpdated->isHidden() ? QString() : m_pLabelUpdated->text();
}

QString CDashboardStatusLine::nextRefreshText() const
{
    return m_pLabelNextRefresh->isHidden() ? QString() : m_pLabelNextRefresh->text();
}

} // namespace EventDashboard
