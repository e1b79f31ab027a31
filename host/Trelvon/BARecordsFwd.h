// The names of the analysis records, for headers that only pass them by reference or pointer:
// whoever reads or builds a record includes BARecords.h, so an edit of the records rebuilds only
// those files.
#pragma once

namespace Trelvon {

class EventCountMap;
struct BADescriptionByTime;
struct BADescriptionByEventType;
struct BADescriptionByTask;
struct BAResultByTime;
struct BAResultByEventType;
struct BAResultByTask;
struct BASupportEvents;

} // namespace Trelvon
