// The period picker of the dashboard header.
#include "EventDashboard/ui/PeriodPicker.h"

#include "EventDashboard/logical/TimeBuckets.h"

#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QSignalBlocker>

#include <algorithm>

namespace EventDashboard {

namespace {

// Lets the user pick a period or a range of days, and separately the bucket it is counted in.
// setChoice and setBucketChoices set the widgets from outside and emit nothing, while the slots
// take the user's input, compare it with m_choice or m_bucket and emit choicePicked or
// bucketPicked on a change alone. The two members hold what was last set or picked, and the
// widgets follow them. This count relies on Custom being the last PeriodName and on the values
// running from 0 without gaps.
constexpr int kNames = static_cast<int>(PeriodName::Custom) + 1;

} // namespace

CPeriodPicker::CPeriodPicker(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_pBox = new QComboBox(this);
    m_pBox->setObjectName(QStringLiteral("periodPicker"));
    // Entries go in by enum value, so an entry's index equals its PeriodName; setChoice and
    // onDaysEdited use the index that way.
    for (int n = 0; n < kNames; ++n)
        m_pBox->addItem(periodTitle(static_cast<PeriodName>(n)), n);
    m_pBox->setAccessibleName(tr("Period"));
    m_pBox->setToolTip(tr("The period the figures cover"));
    m_pBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    layout->addWidget(m_pBox);
    const auto dayEdit = [this](const QString& name, const char* objectName) {
        auto* edit = new QDateEdit(this);
        edit->setObjectName(QString::fromLatin1(objectName));
        edit->setCalendarPopup(true);
        edit->setAccessibleName(name);
        edit->setToolTip(name);
        // Local days as the device counts them; ISO so that the order of day and month is
        // plain in every language.
        edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        // Comes on Enter or loss of focus, not on each keystroke, so a half-typed date starts
        // nothing.
        connect(edit, &QDateEdit::editingFinished, this, &CPeriodPicker::onDaysEdited);
        return edit;
    };
    m_pFrom = dayEdit(tr("First day"), "periodFrom");
    m_pTo = dayEdit(tr("Last day"), "periodTo");
    layout->addWidget(m_pFrom);
    layout->addWidget(m_pTo);
    // activated fires for the user's choice alone; setCurrentIndex from code does not trigger it.
    connect(m_pBox, QOverload<int>::of(&QComboBox::activated), this,
            &CPeriodPicker::onPeriodActivated);
    m_pBucket = new QComboBox(this);
    m_pBucket->setObjectName(QStringLiteral("bucketPicker"));
    m_pBucket->setAccessibleName(tr("Counted"));
    m_pBucket->setToolTip(tr("What one point of the line chart counts"));
    m_pBucket->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_pBucket->hide();
    layout->addWidget(m_pBucket);
    connect(m_pBucket, QOverload<int>::of(&QComboBox::activated), this,
            &CPeriodPicker::onBucketActivated);
    // Comes last because it reaches into the box and both day fields, which must exist by now.
    setChoice(PeriodChoice::named(PeriodName::Last7Days));
}

void CPeriodPicker::setChoice(const PeriodChoice& choice)
{
    // An invalid choice leaves both the widgets and m_choice as they were.
    if (!choice.isValid())
        return;
    m_choice = choice;
    const QSignalBlocker box(m_pBox);
    const QSignalBlocker from(m_pFrom);
    const QSignalBlocker to(m_pTo);
    m_pBox->setCurrentIndex(static_cast<int>(choice.name));
    const bool custom = choice.name == PeriodName::Custom;
    if (custom) {
        m_pFrom->setDate(choice.from);
        m_pTo->setDate(choice.to);
    }
    showDays(custom);
}

void CPeriodPicker::setBucketChoices(const std::vector<TimeBucket>& offered, TimeBucket automatic,
                                     std::optional<TimeBucket> chosen)
{
    const QSignalBlocker block(m_pBucket);
    m_pBucket->clear();
    // "Automatic" names what it chooses, so that the list says what is shown now.
    m_pBucket->addItem(tr("%1 (automatic)").arg(bucketTitle(automatic)), -1);
    for (const TimeBucket kind : offered)
        m_pBucket->addItem(bucketTitle(kind), static_cast<int>(kind));
    // A chosen bucket that is not among those offered falls back to automatic, with no
    // bucketPicked; a caller that needs to know reads bucket().
    const bool offeredChosen =
        chosen && std::find(offered.begin(), offered.end(), *chosen) != offered.end();
    m_bucket = offeredChosen ? chosen : std::nullopt;
    // Looked up by data because positions depend on what is offered; automatic is always entry 0.
    m_pBucket->setCurrentIndex(
        m_bucket ? m_pBucket->findData(static_cast<int>(*m_bucket)) : 0);
    // The theme's padding and arrow are not in the box's own size for its longest entry.
    int widest = 0;
    for (int i = 0; i < m_pBucket->count(); ++i)
        widest = std::max(widest, m_pBucket->fontMetrics().horizontalAdvance(m_pBucket->itemText(i)));
    // With a widest text of 120 pixels and a font height of 16, the minimum is 120 + 32 + 16 =
    // 168.
    m_pBucket->setMinimumWidth(widest + 2 * m_pBucket->fontMetrics().height() + 16);
    m_pBucket->setVisible(offered.size() >= 2);
}

void CPeriodPicker::onBucketActivated(int index)
{
    // The entry's data is -1 for automatic, otherwise the TimeBucket's value.
    const int data = m_pBucket->itemData(index).toInt();
    const std::optional<TimeBucket> picked =
        data < 0 ? std::nullopt : std::optional<TimeBucket>(static_cast<TimeBucket>(data));
    if (picked == m_bucket)
        return;
    m_bucket = picked;
    emit bucketPicked(m_bucket);
}

PeriodChoice CPeriodPicker::choice() const
{
    return m_choice;
}

void CPeriodPicker::showDays(bool custom)
{
    m_pFrom->setVisible(custom);
    m_pTo->setVisible(custom);
}

void CPeriodPicker::onPeriodActivated(int index)
{
    const auto name = static_cast<PeriodName>(m_pBox->itemData(index).toInt());
    if (name == PeriodName::Custom) {
        // A custom range starts from the days of what was shown: the last week when that was a
        // named period, so that the first search asks for something.
        if (m_choice.name != PeriodName::Custom) {
            const QDate today = QDate::currentDate();
            const QSignalBlocker from(m_pFrom);
            const QSignalBlocker to(m_pTo);
            // Both ends count, so six days back gives seven days: the 10th to the 16th when today
            // is the 16th.
            m_pFrom->setDate(today.addDays(-6));
            m_pTo->setDate(today);
        }
        showDays(true);
        m_pFrom->setFocus(Qt::OtherFocusReason);
        // Called directly because setDate does not emit editingFinished; this stores the range and
        // announces it.
        onDaysEdited();
        return;
    }
    showDays(false);
    if (m_choice == PeriodChoice::named(name))
        return;
    m_choice = PeriodChoice::named(name);
    emit choicePicked(m_choice);
}

void CPeriodPicker::onDaysEdited()
{
    // A day field may finish editing as it loses focus or is hidden after a named period was
    // picked; that must not bring the custom range back.
    if (m_pBox->currentIndex() != static_cast<int>(PeriodName::Custom))
        return;
    // The first day never after the last: the day not edited follows the one that was.
    if (m_pFrom->date() > m_pTo->date()) {
        const QSignalBlocker from(m_pFrom);
        const QSignalBlocker to(m_pTo);
        // With the 10th as first day, setting the last to the 5th moves the first to the 5th. For
        // any other sender the last day moves instead.
        if (sender() == m_pTo)
            m_pFrom->setDate(m_pTo->date());
        else
            m_pTo->setDate(m_pFrom->date());
    }
    const PeriodChoice picked = PeriodChoice::custom(m_pFrom->date(), m_pTo->date());
    // Merely leaving a field also ends an edit, so an unchanged range is not announced again.
    if (picked == m_choice)
        return;
    m_choice = picked;
    emit choicePicked(m_choice);
}

} // namespace EventDashboard
