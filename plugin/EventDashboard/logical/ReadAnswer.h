// Reading one device answer into its record, the same way for every request.
#pragma once

#include "Mirsk/ErrorPairs.h"
#include "Vorlek/Error.h"
#include "Vorlek/Log.h"

#include <cstddef>
#include <string>

namespace EventDashboard {
namespace detail {

// How many texts of a record had control characters replaced (records without texts: none).
template <class Record> auto cleanedTexts(const Record& r, int) -> decltype(r.nCleanedTexts)
{
    return r.nCleanedTexts;
}
template <class Record> size_t cleanedTexts(const Record&, long)
{
    return 0;
}

} // namespace detail

// An answer its record cannot read would be drawn as a period without events: a malformed or
// cut-off answer is a failed request, with the last error set.
template <class Record> bool readAnswer(Record& record, const std::string& answer)
{
    if (record.Parse(answer)) {
        if (const size_t cleaned = detail::cleanedTexts(record, 0); cleaned > 0)
            VLOG_WARN("the device's answer has control characters in %zu names or IDs; they are "
                      "shown as U+FFFD",
                      cleaned);
        return true;
    }
    Vorlek::Error::SetLastError(Mirsk::Error::refusedLocally(Mirsk::Error::kUnreadableAnswer));
    return false;
}

} // namespace EventDashboard
