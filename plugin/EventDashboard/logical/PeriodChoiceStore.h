// The period (and bucket) a user picked for each device, kept in a small SQLite file of the
// module's own beside the settings, so that the dashboard shows a device the way it was left.
// The settings table keeps its own 7/31-day choice untouched.
#pragma once

#include "EventDashboard/logical/NamedPeriod.h"
#include "EventDashboard/logical/StoreFile.h"
#include "EventDashboard/logical/TimeBuckets.h"

#include <mutex>
#include <optional>
#include <string>

namespace EventDashboard {

struct StoredPeriod
{
    PeriodChoice choice;
    std::optional<TimeBucket> bucket; // nullopt: chosen automatically for the period

    bool operator==(const StoredPeriod& o) const
    {
        return choice == o.choice && bucket == o.bucket;
    }
};

// A convenience, not a record: every failure reads as "nothing kept" (the dashboard then starts
// with its default period) and is logged. A damaged file (not a database, cut off, a folder in its
// place, a table of another shape) is moved aside to "<file>.unreadable-<time>" and a fresh one is
// started. A file another program holds is not waited for: nothing is read or written until the
// first use after CKeptStoreFile::kRetryAfterMs, or retry(). A read-only file still gives what it
// holds.
class CPeriodChoiceStore
{
public:
    // The site overview keeps its own period under this key: a registry GUID never has a space.
    static constexpr const char* kOverviewKey = "site overview";

    // The process-wide store on <component folder>EventDashboardPeriods.
    static CPeriodChoiceStore& Instance();
    explicit CPeriodChoiceStore(std::string strPathUtf8);
    CPeriodChoiceStore(const CPeriodChoiceStore&) = delete;
    CPeriodChoiceStore& operator=(const CPeriodChoiceStore&) = delete;

    // The device's choice; nullopt when none is kept, its row does not read (a name this version
    // does not know, a reversed range), or the file cannot be used.
    std::optional<StoredPeriod> load(const std::string& strDeviceID);
    // false (logged) when it cannot be kept, or the choice is not valid.
    bool save(const std::string& strDeviceID, const StoredPeriod& period);
    // Forgets the device's choice; true also when none was kept.
    bool remove(const std::string& strDeviceID);

    // Opens the file again now (after another program held it); true when it can be used.
    bool retry();
    StoreFileProblem problem();
    // Where a damaged file was kept (empty when none was moved).
    std::string movedAsidePath();
    const std::string& path() const { return m_file.path(); }

private:
    std::mutex m_mutex;
    CKeptStoreFile m_file;
};

} // namespace EventDashboard
