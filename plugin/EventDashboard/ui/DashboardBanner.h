// The dashboard's persistent banner: why the figures are missing or old, and what to do about it.
#pragma once

#include "Vorlek/Error.h"

#include <QDateTime>
#include <QFrame>
#include <QString>

class QLabel;
class QPushButton;

namespace EventDashboard {

// What a failed search tells the user to do; each cause has its own advice after the failure's
// own words.
enum class FailureCause
{
    Unreachable,
    WrongPassword,
    TimedOut,
    Unreadable,
    NoAnalysis,
    Other
};

FailureCause failureCause(const Vorlek::Error::ErrorCode& code);

class CDashboardBanner : public QFrame
{
    Q_OBJECT

public:
    explicit CDashboardBanner(const QString& objectName, QWidget* parent = nullptr);

    // A failed search: the cause in words, when it failed, the next try and how old the figures
    // still shown are (invalid: none shown). "Retry now" always, "Enter password…" for a refused
    // password.
    void showSearchFailure(const Vorlek::Error::ErrorCode& code, const QDateTime& failedAt,
                           const QDateTime& nextTry, const QDateTime& figuresAsOf);
    // A fixed text without buttons (the settings file that cannot be read).
    void showMessage(const QString& text);

    QString text() const;

    // The pair's text (the same words as the notice, the log and the report), then what the user
    // can do about its cause.
    static QString causeText(const Vorlek::Error::ErrorCode& code);

signals:
    void retryRequested();
    void passwordRequested();

private:
    QLabel* m_pLabelText = nullptr;
    QPushButton* m_pBtnRetry = nullptr;
    QPushButton* m_pBtnPassword = nullptr;
};

} // namespace EventDashboard
