// Reading events from CSV lines "time,taskID,taskName,eventType" (quoted fields may hold commas).
#pragma once

#include "EventStore.h"

#include <iosfwd>
#include <string>
#include <vector>

namespace devicesim {

// Splits one line into fields; false (with a reason) for an unterminated quote or stray text after
// one.
bool splitCsvLine(const std::string& line, std::vector<std::string>& fields, std::string* reason);

enum class CsvLineKind
{
    Event,
    Header,
    Blank,
    Bad
};

// Classifies one line; for Event fills `event`, for Bad fills `reason`. Only the first line may be
// a header.
CsvLineKind parseEventLine(const std::string& line, bool firstLine, Event& event,
                           std::string* reason);

bool isValidUtf8(const std::string& s);

struct ImportSummary
{
    size_t imported = 0;
    size_t badLines = 0;
};

// Reads the whole file, reports each bad line on `diag` as "<file>:<line>: <reason>", skips it.
// False when the file cannot be read or the store refuses the events.
bool importCsvFile(const std::string& path, EventStore& store, std::ostream& diag,
                   ImportSummary& summary, std::string* error);

} // namespace devicesim
