// The dashboard's persistent banner and the words for each cause of a failed search.
#include "EventDashboard/ui/DashboardBanner.h"

#include "EventDashboard/ui/DashboardStatusLine.h"

#include "Pelgast/ErrorInfoMgr.h"
#include "Vorlek/Singleton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>

namespace EventDashboard {

namespace {

// Transport and local layers of the device protocol's error pairs.
constexpr int32_t kTransport = 1;
constexpr int32_t kHttpStatus = 2;
constexpr int32_t kLocal = 4;

QString timeText(const QDateTime& time)
{
    return QLocale().toString(time.time(), QStringLiteral("HH:mm"));
}

} // namespace

FailureCause failureCause(const Vorlek::Error::ErrorCode& code)
{
    switch (code.first) {
    case kTransport:
        switch (code.second) {
        case 28: // timed out
            return FailureCause::TimedOut;
        case 35: // TLS hand-shake, certificate: the pair's own text says more
        case 51:
        case 58:
        case 60:
        case 77:
            return FailureCause::Other;
        case 63: // answer too large: nothing for the user to check on the device
            return FailureCause::Other;
        default: // not resolved, refused, dropped: the device is not there for us
            return FailureCause::Unreachable;
        }
    case kHttpStatus:
        switch (code.second) {
        case 401:
            return FailureCause::WrongPassword;
        case 404: // the analysis requests are not there
        case 405:
        case 501:
            return FailureCause::NoAnalysis;
        case 408:
        case 504:
            return FailureCause::TimedOut;
        default:
            return FailureCause::Other;
        }
    case kLocal:
        switch (code.second) {
        case 5: // answer that cannot be read
            return FailureCause::Unreadable;
        case 4: // offline in the registry
            return FailureCause::Unreachable;
        case 13: // another request met the refusal first: the user still has to enter one
            return FailureCause::WrongPassword;
        default:
            return FailureCause::Other;
        }
    default:
        return FailureCause::Other;
    }
}

QString CDashboardBanner::causeText(const Vorlek::Error::ErrorCode& code)
{
    // The failure itself in the pair's own words, as the notice, the log and the report say it;
    // the cause only adds what the user can do.
    const QString failure =
        Vorlek::CSingleton<Pelgast::CErrorInfoMgr>::Instance().GetErrorInfoByCode(code.first,
                                                                                  code.second);
    QString advice;
    switch (failureCause(code)) {
    case FailureCause::Unreachable:
        advice = tr("AdviceUnreachable");
        break;
    case FailureCause::WrongPassword:
        advice = tr("AdviceWrongPassword");
        break;
    case FailureCause::TimedOut:
        advice = tr("AdviceTimedOut");
        break;
    case FailureCause::Unreadable:
        advice = tr("AdviceUnreadable");
        break;
    case FailureCause::NoAnalysis:
        advice = tr("AdviceNoAnalysis");
        break;
    case FailureCause::Other:
        break;
    }
    return advice.isEmpty() ? failure : failure + QLatin1Char(' ') + advice;
}

CDashboardBanner::CDashboardBanner(const QString& objectName, QWidget* parent) : QFrame(parent)
{
    setObjectName(objectName);
    setFrameShape(QFrame::StyledPanel);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 8, 16, 8);
    layout->setSpacing(16);

    m_pLabelText = new QLabel(this);
    m_pLabelText->setObjectName(QStringLiteral("m_pLabelBannerText"));
    m_pLabelText->setWordWrap(true);
    m_pLabelText->setTextFormat(Qt::PlainText);

    m_pBtnPassword = new QPushButton(tr("EnterPassword"), this);
    m_pBtnPassword->setObjectName(QStringLiteral("m_pBtnEnterPassword"));
    m_pBtnPassword->setAccessibleName(tr("EnterPassword"));
    m_pBtnRetry = new QPushButton(tr("RetryNow"), this);
    m_pBtnRetry->setObjectName(QStringLiteral("m_pBtnRetryNow"));
    m_pBtnRetry->setAccessibleName(tr("RetryNow"));
    connect(m_pBtnRetry, &QPushButton::clicked, this, &CDashboardBanner::retryRequested);
    connect(m_pBtnPassword, &QPushButton::clicked, this, &CDashboardBanner::passwordRequested);

    layout->addWidget(m_pLabelText, 1);
    layout->addWidget(m_pBtnPassword);
    layout->addWidget(m_pBtnRetry);
    hide();
}

void CDashboardBanner::showSearchFailure(const Vorlek::Error::ErrorCode& code,
                                         const QDateTime& failedAt, const QDateTime& nextTry,
                                         const QDateTime& figuresAsOf)
{
    QString text = causeText(code) + QLatin1Char(' ') +
                   tr("FailedAtNextTry").arg(timeText(failedAt), timeText(nextTry));
    if (figuresAsOf.isValid())
        text += QLatin1Char(' ') + tr("ShowingFiguresAsOf")
                                       .arg(timeText(figuresAsOf),
                                            CDashboardStatusLine::shortDate(figuresAsOf.date()));
    m_pLabelText->setText(text);
    m_pBtnRetry->show();
    m_pBtnPassword->setVisible(failureCause(code) == FailureCause::WrongPassword);
    show();
}

void CDashboardBanner::showMessage(const QString& text)
{
    m_pLabelText->setText(text);
    m_pBtnRetry->hide();
    m_pBtnPassword->hide();
    show();
}

QString CDashboardBanner::text() const
{
    return m_pLabelText->text();
}

} // namespace EventDashboard
