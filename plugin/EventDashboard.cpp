// The plug-in's entry points and its interface object.
#include "EventDashboard.h"
#include "EventDashboardInterface.h"
#include "EventDashboardWid.h"

#include "EventDashboard/logical/ShownDevice.h"
#include "EventDashboard/ui/ReportRunner.h"
#include "Olvaria/AIReport.h"

#include <QCoreApplication>

namespace {

// The interface object that getAIInterface made last. Guarded by the interface's destructor:
// it becomes null when that object is deleted, so getAIWidget never follows a dangling pointer.
EventDashboard::EventDashboardInterface* g_pAIInterface = nullptr;

} // namespace

extern "C" Olvaria::IAIInterface* getAIInterface()
{
    // An earlier object is not deleted here. It stays with the caller that got it, but getAIWidget
    // below now goes to the new one.
    g_pAIInterface = new EventDashboard::EventDashboardInterface();
    return g_pAIInterface;
}

extern "C" Olvaria::IAIWidget* getAIWidget(QWidget* parent)
{
    if (!g_pAIInterface)
        return nullptr;
    return g_pAIInterface->getAIWidget(parent);
}

extern "C" int writeAIReport(const Olvaria::AIReportRequest* request, QString* error)
{
    // This test has to come first, since the call below turns both pointers into references.
    if (!request || !error)
        return Olvaria::AIReportBadArguments;
    return EventDashboard::runReport(*request, *error);
}

extern "C" bool forgetAIDevice(const char* guid, QString* error)
{
    // Building a std::string from a null pointer is undefined, so a null guid is passed on as an
    // empty string.
    return EventDashboard::forgetDevice(guid ? std::string(guid) : std::string(), error);
}

namespace EventDashboard {

EventDashboardInterface::EventDashboardInterface() = default;

// The copy takes over the widget pointer, so if the source already has a widget, the copy's
// getAIWidget returns that one and makes none. g_pAIInterface is left as it was.
EventDashboardInterface::EventDashboardInterface(const EventDashboardInterface& other)
    : Olvaria::IAIInterface(), m_pAIWidget(other.m_pAIWidget)
{
}

EventDashboardInterface& EventDashboardInterface::operator=(const EventDashboardInterface& other)
{
    m_pAIWidget = other.m_pAIWidget;
    return *this;
}

EventDashboardInterface::~EventDashboardInterface()
{
    // Just the current object clears the pointer. If A and then B were made, deleting A leaves B
    // current; deleting B makes the exported getAIWidget return null.
    if (g_pAIInterface == this)
        g_pAIInterface = nullptr;
}

QString EventDashboardInterface::getObjectName() const
{
    return QStringLiteral("m_pEventDashboardBtn");
}

QString EventDashboardInterface::getAIName() const
{
    return QCoreApplication::translate("QObject", "EventKanbanorGyGqAs");
}

QString EventDashboardInterface::getAIIconUrl() const
{
    return QStringLiteral(":/Images/Images/AIDashboard/event_dashboard_btn.png");
}

Olvaria::IAIWidget* EventDashboardInterface::getAIWidget(QWidget* parent)
{
    // The widget is made on the first call and kept, so the parent passed on later calls has no
    // effect while it is set.
    if (!m_pAIWidget)
        m_pAIWidget = new CEventDashboardWid(parent);
    return m_pAIWidget;
}

QString EventDashboardInterface::getAIDllName() const
{
    return QStringLiteral("EventDashboard");
}

} // namespace EventDashboard
