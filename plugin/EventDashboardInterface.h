// The module's interface object: how the client presents the dashboard, and its entry widget.
#pragma once

#include "EventDashboardExport.h"

#include "Olvaria/AIInterface.h"

#include <QPointer>

namespace EventDashboard {

class EVENTDASHBOARD_EXPORT EventDashboardInterface : public Olvaria::IAIInterface
{
public:
    EventDashboardInterface();
    // Copies share the widget of the original.
    EventDashboardInterface(const EventDashboardInterface& other);
    EventDashboardInterface& operator=(const EventDashboardInterface& other);
    // Leaves the widget alone: it belongs to its Qt parent.
    ~EventDashboardInterface() override;

    QString getObjectName() const override;
    QString getAIName() const override;
    QString getAIIconUrl() const override;
    // Created once with the first caller's parent, handed out again afterwards. Guarded: when the
    // parent has deleted the widget, the next call makes a new one instead of returning it
    // dangling.
    Olvaria::IAIWidget* getAIWidget(QWidget* parent) override;
    QString getAIDllName() const override;

private:
    QPointer<Olvaria::IAIWidget> m_pAIWidget;
};

} // namespace EventDashboard
