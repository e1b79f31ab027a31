// The header's period picker: the named periods and a custom range of local days, each day
// with a calendar.
#pragma once

#include "EventDashboard/logical/NamedPeriod.h"
#include "EventDashboard/logical/SearchPlan.h"

#include <optional>
#include <vector>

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

    // The buckets the period can be shown in (offeredBuckets), the one chosen automatically, and
    // the user's own (nullopt: automatic); shown silently, and hidden while fewer than two are
    // offered.
    void setBucketChoices(const std::vector<TimeBucket>& offered, TimeBucket automatic,
                          std::optional<TimeBucket> chosen);
    // The user's bucket; nullopt: chosen automatically.
    std::optional<TimeBucket> bucket() const { return m_bucket; }

    QComboBox* periodBox() const { return m_pBox; }
    QComboBox* bucketBox() const { return m_pBucket; }
    QDateEdit* fromEdit() const { return m_pFrom; }
    QDateEdit* toEdit() const { return m_pTo; }

signals:
    // The user picked a period, or changed a custom range's days (the first never after the last).
    void choicePicked(const EventDashboard::PeriodChoice& choice);
    // The user chose a bucket (nullopt: automatic again).
    void bucketPicked(std::optional<EventDashboard::TimeBucket> bucket);

private:
    void onPeriodActivated(int index);
    void onDaysEdited();
    void showDays(bool custom);

    void onBucketActivated(int index);

    QComboBox* m_pBox = nullptr;
    QComboBox* m_pBucket = nullptr;
    std::optional<TimeBucket> m_bucket;
    QDateEdit* m_pFrom = nullptr;
    QDateEdit* m_pTo = nullptr;
    PeriodChoice m_choice;
};

} // namespace EventDashboard
