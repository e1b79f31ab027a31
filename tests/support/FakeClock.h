// A clock that moves only when the test says so: hours go by in an instant, timers fire in the
// order they are due, and the calls posted for "once the event loop runs" run when the test lets
// them (runSoon, or any advance).
#pragma once

#include "EventDashboard/logical/Clock.h"

#include <QPointer>

#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace testsupport {

class FakeClock : public EventDashboard::CClock
{
public:
    explicit FakeClock(const QDateTime& start = QDateTime(QDate(2026, 12, 23), QTime(10, 15)))
        : m_start(start)
    {
    }

    QDateTime now() const override { return m_start.addMSecs(m_ms); }
    std::unique_ptr<EventDashboard::CTimer> makeTimer() override
    {
        return std::make_unique<Timer>(*this);
    }
    void callSoon(QObject* context, std::function<void()> call) override
    {
        m_soon.emplace_back(QPointer<QObject>(context), std::move(call));
    }

    // Runs the posted calls, and those they post, as an event loop would; how many ran.
    int runSoon()
    {
        int ran = 0;
        while (!m_soon.empty()) {
            auto [context, call] = std::move(m_soon.front());
            m_soon.pop_front();
            if (context) {
                call();
                ++ran;
            }
        }
        return ran;
    }
    bool hasSoon() const { return !m_soon.empty(); }

    // Moves the clock on by `ms`, firing every timer on the way at the moment it is due.
    void advance(qint64 ms)
    {
        const qint64 target = m_ms + ms;
        runSoon();
        for (;;) {
            Timer* next = nullptr;
            for (Timer* t : m_timers)
                if (t->m_active && t->m_dueMs <= target && (!next || t->m_dueMs < next->m_dueMs))
                    next = t;
            if (!next)
                break;
            m_ms = next->m_dueMs;
            next->m_dueMs += std::max(next->m_intervalMs, 1);
            emit next->timeout();
            runSoon();
        }
        m_ms = target;
    }

private:
    class Timer : public EventDashboard::CTimer
    {
    public:
        explicit Timer(FakeClock& clock) : m_clock(clock) { m_clock.m_timers.push_back(this); }
        ~Timer() override
        {
            auto& timers = m_clock.m_timers;
            timers.erase(std::remove(timers.begin(), timers.end(), this), timers.end());
        }
        void start(int ms) override
        {
            m_intervalMs = ms;
            m_dueMs = m_clock.m_ms + ms;
            m_active = true;
        }
        void stop() override { m_active = false; }
        bool isActive() const override { return m_active; }
        int interval() const override { return m_intervalMs; }
        int remainingTime() const override
        {
            return m_active ? static_cast<int>(m_dueMs - m_clock.m_ms) : -1;
        }

        FakeClock& m_clock;
        qint64 m_dueMs = 0;
        int m_intervalMs = 0;
        bool m_active = false;
    };

    QDateTime m_start;
    qint64 m_ms = 0;
    std::vector<Timer*> m_timers;
    std::deque<std::pair<QPointer<QObject>, std::function<void()>>> m_soon;
};

} // namespace testsupport
