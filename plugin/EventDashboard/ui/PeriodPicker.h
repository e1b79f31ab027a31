// The header's period picker: the named periods and a custom range of local days, each day
// with a calendar.
#pragma once

#include "EventDashboard/logical/NamedPeriod.h"

#include <QWidget>

class QComboBox;
class QDateEdit;

namespace EventDashboard {

class CPeriodPicker : public QWidget
{
    Q_OBJECT

public:
    explicit CPeriodPicker(QWidget* parent = nullptr);

    // Shows `choice` (the stored setting's last 7 or 31 days, or the device's kept pick) without
    // telling anyone: only the user's picks are signalled. An invalid custom range is not shown.
    void setChoice(const PeriodChoice& choice);
    PeriodChoice choice() const;

    QComboBox* periodBox() const { return m_pBox; }
    QDateEdit* fromEdit() const { return m_pFrom; }
    QDateEdit* toEdit() const { return m_pTo; }

signals:
    // The user picked a period, or changed a custom range's days (the first never after the last).
    void choicePicked(const EventDashboard::PeriodChoice& choice);

private:
    void onPeriodActivated(int index);
    void onDaysEdited();
    void showDays(bool custom);

    QComboBox* m_pBox = nullptr;
    QDateEdit* m_pFrom = nullptr;
    QDateEdit* m_pTo = nullptr;
    PeriodChoice m_choice;
};

} // namespace EventDashboard
