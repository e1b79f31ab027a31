// The time and the timers the dashboard's search cycle runs on, behind an interface so that the
// cycle can be driven by a clock of a test's own (hours go by in microseconds, nothing waits).
#pragma once

#include <QDateTime>
#include <QObject>

#include <functional>
#include <memory>

namespace EventDashboard {

// A repeating timer, as QTimer is: due every interval() from start() until stop().
class CTimer : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // (Re)starts the count from now: a running timer starts over.
    virtual void start(int ms) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
    virtual int interval() const = 0;
    // Milliseconds until the next timeout; -1 when not running.
    virtual int remainingTime() const = 0;

signals:
    void timeout();
};

class CClock
{
public:
    virtual ~CClock() = default;

    virtual QDateTime now() const = 0;
    virtual std::unique_ptr<CTimer> makeTimer() = 0;
    // Runs `call` once control is back in the event loop, never from inside this call; dropped
    // when `context` is gone by then.
    virtual void callSoon(QObject* context, std::function<void()> call) = 0;

    // The wall clock and Qt's timers.
    static CClock& system();
};

} // namespace EventDashboard
