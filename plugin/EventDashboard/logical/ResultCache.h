// The last good result of each device, kept in an SQLite file of its own beside the settings.
#pragma once

#include "EventDashboard/logical/SearchResults.h"
#include "EventDashboard/logical/SetupParameters.h"
#include "EventDashboard/logical/StoreFile.h"

#include "Quarndb/SQLite3Conn.h"
#include "Trelvon/BARecords.h"

#include <QDateTime>
#include <QObject>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace EventDashboard {

// One successful search: the settings it was made for, when it was fetched, and its results
// (each answer the cache kept, read back with its kind's reader).
struct CachedResult
{
    std::string strDeviceID;
    std::string strEventTypes;
    bool bIs7days = true;
    // Empty for the stored setting's 7 or 31 days; else the picked period (periodCacheKey).
    std::string strPeriod;
    QDateTime dtFetched;
    // Without a plan: the period is the settings' it is shown for.
    SearchResults results;

    // True when the result answers exactly these settings (device, types) and this period: the
    // setting's own 7 or 31 days when `strPicked` is empty, else that picked period.
    bool answers(const SetupParameters& struParam, const std::string& strPicked = {}) const;
    // The results handed over, fetched at dtFetched.
    SearchResults takeResults();
};

// One answer of a search as the device sent it, and which request it answered.
struct CachedAnswer
{
    RequestKind kind;
    RequestRole role;
    std::string text;
};
// The answers of a search's answered requests, moved out of it, in the plan's order.
std::vector<CachedAnswer> cachedAnswersOf(SearchResults& results);

// The answer to one request of a period asked in windows, kept once the window is over: what
// the device counted then cannot change, so the next search of that period reads it here.
struct KeptWindow
{
    RequestKind kind;
    std::string request; // the request's body as sent (its times and bucket)
    std::string answer;  // as the device sent it; empty for a window only read again
};

// Tells, in the thread the cache was made in, that a write of storeLater ended.
class CResultCacheEvents : public QObject
{
    Q_OBJECT
signals:
    void written(bool ok);
};

// A cache only: every failure (file unusable, row unreadable) reads as "nothing cached" and is
// logged once; it never blocks the dashboard. A search is one row of ResultCache (device,
// settings, fetch time) and one row of ResultAnswer per answer (device, kind, role, the answer as
// the device sent it), read back with its kind's reader: a new kind of request needs no new column.
// A file of the older shape (one column per answer) is moved into that shape when opened, its
// kept results with it.
//
// The file is opened on first use. A damaged file (not a database, cut off, a folder in its
// place, a table of another shape) is moved aside to "<file>.unreadable-<time>" and a fresh one
// is started at once. A file that another program holds is not waited for: the cache reads and
// writes nothing and opens it again on the first use after kRetryAfterMs, or on retry().
class CResultCache
{
public:
    // The process-wide cache on <component folder>EventDashboardCache.
    static CResultCache& Instance();
    explicit CResultCache(const std::string& strPathUtf8);
    ~CResultCache();
    CResultCache(const CResultCache&) = delete;
    CResultCache& operator=(const CResultCache&) = delete;

    // Stores the answers of a search for `struParam`, replacing what the device had: each text is
    // freed once sqlite holds it. All of it or nothing is written.
    // `strPeriod` is the picked period they answer (periodCacheKey), empty for the setting's.
    bool storeAnswers(const SetupParameters& struParam, const QDateTime& dtFetched,
                      std::vector<CachedAnswer> answers, const std::string& strPeriod = {});
    // The same from records (written in the device's answer form first): the three results of the
    // shown period and, when given, the comparisons.
    bool store(const SetupParameters& struParam, const QDateTime& dtFetched,
               const Trelvon::BAResultByTime& byTime,
               const Trelvon::BAResultByEventType& byEventType,
               const Trelvon::BAResultByTask& byTask,
               const Trelvon::BAResultByEventType* previous = nullptr,
               const Trelvon::BAResultByTime* usual = nullptr);
    // storeAnswers on the cache's own writer thread, so that the GUI never waits for the file
    // (a 100 000-task result takes the better part of a second to write). Writes keep their
    // order; events().written is sent when each has ended. Loading and removing wait for the
    // writes given before them.
    void storeLater(const SetupParameters& struParam, const QDateTime& dtFetched,
                    std::vector<CachedAnswer> answers, const std::string& strPeriod = {});
    // Returns once every write given to storeLater so far has ended.
    void waitForWrites();
    CResultCacheEvents& events() { return m_events; }

    std::optional<CachedResult> load(const std::string& strDeviceID);

    // The kept answer of the device to a window request of that kind and body, if any.
    std::optional<std::string> keptWindow(const std::string& strDeviceID, RequestKind kind,
                                          const std::string& strRequest);
    // Keeps the answers of `windows` (over, answered now) and marks those only read again as
    // used at `dtUsed`, in one transaction; a window of the device not used for
    // kWindowKeptDays goes (a period that moves on never asks its old windows again).
    bool keepWindows(const std::string& strDeviceID, std::vector<KeptWindow> windows,
                     const QDateTime& dtUsed);
    static constexpr int kWindowKeptDays = 7;

    // Forgets the device's result and kept windows (the device was removed); true also when
    // none was kept.
    bool remove(const std::string& strDeviceID);
    const std::string& path() const { return m_file.path(); }

    // Opens the file now (first use, or again when another program held it); true when the cache
    // can be used.
    bool retry();
    // Why the file cannot be used (Kind::None also before the first use, and once a fresh file
    // replaced a damaged one).
    StoreFileProblem problem();
    // Where a damaged file was kept, and why it could not be read (empty when none was moved).
    std::string movedAsidePath();
    std::string movedAsideReason();

    static constexpr int kRetryAfterMs = CKeptStoreFile::kRetryAfterMs;

private:
    std::mutex m_mutex;
    CKeptStoreFile m_file; // used with m_mutex held

    // The writer thread of storeLater (started with the first write) and what it has to do.
    void writerLoop();
    CResultCacheEvents m_events;
    std::mutex m_queueMutex;
    std::condition_variable m_queueChanged;
    std::deque<std::function<void()>> m_queue;
    bool m_bWriting = false;
    bool m_bStopping = false;
    std::thread m_writer;
};

// The three results as the device would answer them (what Parse reads back unchanged).
std::string answerText(const Trelvon::BAResultByTime& result);
std::string answerText(const Trelvon::BAResultByEventType& result);
std::string answerText(const Trelvon::BAResultByTask& result);
// The same for a kind's record held in an any; empty when it holds no record of that kind.
std::string answerTextOf(RequestKind kind, const std::any& record);

} // namespace EventDashboard
