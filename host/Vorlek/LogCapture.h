// Keeps the log entries written while it lives, so tests can check what was logged.
#pragma once

#include "Vorlek/Log.h"

#include <mutex>
#include <string>
#include <vector>

namespace Vorlek::details {

// Registers itself as a sink of the process-wide log and copies each entry into its own list until
// it is destroyed. The sink runs on whichever thread logs, so m_mutex guards the list against a
// test reading it meanwhile.
class CLogCapture
{
public:
    CLogCapture()
    {
        m_id = CSingleton<CLog>::Instance().addSink([this](const LogEntry& e) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_entries.push_back(e);
        });
    }
    // Unregistering comes before the members are destroyed, because the sink uses them through
    // `this`.
    ~CLogCapture() { CSingleton<CLog>::Instance().removeSink(m_id); }
    CLogCapture(const CLogCapture&) = delete;
    CLogCapture& operator=(const CLogCapture&) = delete;

    std::vector<LogEntry> entries() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_entries;
    }
    // Searches the message text only, case-sensitively, not the prefix or location.
    bool contains(const std::string& text) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const LogEntry& e : m_entries)
            if (e.message.find(text) != std::string::npos)
                return true;
        return false;
    }
    void clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_entries.clear();
    }

private:
    mutable std::mutex m_mutex;
    std::vector<LogEntry> m_entries;
    int m_id = 0;
};

} // namespace Vorlek::details
