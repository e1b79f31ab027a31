// The statistics search manager: the capability query, the three count queries and the search
// behind a waiting dialog.
#pragma once

#include "TarnelGUIToolkit/ObjectSingleton.h"
#include "Trelvon/BARecords.h"
#include "Vorlek/Error.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <condition_variable>
#include <mutex>
#include <string>

namespace EventDashboard {

// The only part of the module that talks to the device. One instance lives at a time, as a child of
// the dashboard view (createInstance); the setup dialog reaches it through getInstance().
class CEventSearchMgr : public QObject, public TarnelGUIToolkit::CObjectSingleton<CEventSearchMgr>
{
    Q_OBJECT
public:
    explicit CEventSearchMgr(QObject* parent = nullptr);
    // Waits for a count task still running on the pool: it writes this object's members.
    ~CEventSearchMgr() override;

    // Capability query (GUI thread): appends every supported key but "PeopleCounting", each
    // followed by ',', to supportEvents. false when the device did not answer; supportEvents is
    // then unchanged.
    bool getSupportEvents(QString& supportEvents, const std::string& deviceGUID);

    // The three count queries (worker thread): reset the result, ask the device, parse the answer.
    // false keeps the last error pair in the matching error member.
    bool waitForSearchDataByTime(const Trelvon::BADescriptionByTime& desc);
    bool waitForSearchDataByEventType(const Trelvon::BADescriptionByEventType& desc);
    bool waitForSearchDataByTask(const Trelvon::BADescriptionByTask& desc);

    // One search (GUI thread): the three counts on a pool thread behind a modal waiting dialog;
    // returns when they are over. A call while a search is running is dropped (see isSearching).
    void searchData(std::string deviceID, const Trelvon::BADescriptionByTime& descByTime,
                    const Trelvon::BADescriptionByEventType& descByEventType,
                    const Trelvon::BADescriptionByTask& descByTask);
    // The worker's part: by time, by event type, by task (m_struDescByTask), stopping at the first
    // failure.
    bool doSearch(const Trelvon::BADescriptionByTime& descByTime,
                  const Trelvon::BADescriptionByEventType& descByEventType);
    // True from the start of searchData until it returns; the dialog's event loop still delivers
    // timers meanwhile, so a refresh that comes due then must be dropped by the caller.
    bool isSearching() const { return m_bSearching; }

    // The search period as ISAPI time texts: local date and time "yyyy-MM-ddTHH:mm:ss" followed by
    // the UTC offset in force at that instant (+08:00, +05:30, -03:30), or Z when it is zero.
    static void makeTimeRange(std::string& startText, std::string& endText, const QDateTime& start,
                              const QDateTime& end);
    // The date part of a time text: everything before the first 'T' (the whole text without one).
    static std::string getDateOfTime(std::string time);

    // Empty results, zero error pairs, no device; the descriptions stay.
    void clearResults();
    // The device that the count queries ask when they are called on their own (a report).
    void setDeviceID(std::string deviceID) { m_strDeviceID = std::move(deviceID); }

    void getResultByTime(Trelvon::BAResultByTime& out) const { out = m_struResultByTime; }
    void getResultByEventType(Trelvon::BAResultByEventType& out) const
    {
        out = m_struResultByEventType;
    }
    void getResultByTask(Trelvon::BAResultByTask& out) const { out = m_struResultByTask; }
    // The same results handed over instead of copied (a task answer can hold a million counts):
    // `out` gets the member, which is left empty as clearResults leaves it. While a search runs the
    // worker still writes them, so `out` is then set empty and the members stay.
    void takeResultByTime(Trelvon::BAResultByTime& out);
    void takeResultByEventType(Trelvon::BAResultByEventType& out);
    void takeResultByTask(Trelvon::BAResultByTask& out);
    Vorlek::Error::ErrorCode getTimeErrorCode() const { return m_struTimeErr; }
    Vorlek::Error::ErrorCode getEventTypeErrorCode() const { return m_struEventTypeErr; }
    Vorlek::Error::ErrorCode getTaskErrorCode() const { return m_struTaskErr; }

private:
    std::string m_strDeviceID;
    Trelvon::BADescriptionByTime m_struDescByTime;
    Trelvon::BADescriptionByEventType m_struDescByEventType;
    Trelvon::BADescriptionByTask m_struDescByTask;
    Trelvon::BAResultByTime m_struResultByTime;
    Trelvon::BAResultByEventType m_struResultByEventType;
    Trelvon::BAResultByTask m_struResultByTask;
    Vorlek::Error::ErrorCode m_struTimeErr;
    Vorlek::Error::ErrorCode m_struEventTypeErr;
    Vorlek::Error::ErrorCode m_struTaskErr;

    bool m_bSearching = false;
    // Set on the GUI thread before a task starts, cleared by the task: lets the destructor wait for
    // it.
    std::mutex m_taskMutex;
    std::condition_variable m_taskDone;
    bool m_bTaskRunning = false;
};

} // namespace EventDashboard
