/*
 * Implements the clock and timer interfaces with the system time and QTimer, and hands out one
 * shared clock that supplies times, new timers and deferred calls.
 */
#include "EventDashboard/logical/Clock.h"

#include <QTimer>

namespace EventDashboard {

namespace {

class CSystemTimer : public CTimer
{
public:
    CSystemTimer()
    {
        // The QTimer is a member, not a base, so its signal has to be passed on; without this,
        // listeners on CTimer would hear nothing.
        connect(&m_timer, &QTimer::timeout, this, &CTimer::timeout);
    }
    void start(int ms) override { m_timer.start(ms); }
    void stop() override { m_timer.stop(); }
    bool isActive() const override { return m_timer.isActive(); }
    int interval() const override { return m_timer.interval(); }
    int remainingTime() const override { return m_timer.remainingTime(); }

private:
    QTimer m_timer;
};

class CSystemClock : public CClock
{
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
    std::unique_ptr<CTimer> makeTimer() override { return std::make_unique<CSystemTimer>(); }
    void callSoon(QObject* context, std::function<void()> call) override
    {
        QTimer::singleShot(0, context, std::move(call));
    }
};

} // namespace

CClock& CClock::system()
{
    // Built on first use and shared by all callers.
    static CSystemClock clock;
    return clock;
}

} // namespace EventDashboard
