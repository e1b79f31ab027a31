// Fuzzes the simulator's request checks: time texts and the period bodies of the three counts.
#include "FuzzSupport.h"

#include "Requests.h"
#include "TimeText.h"

#include <cstdlib>

namespace {

// UTC keeps the formatting round trip below independent of the machine's zone.
struct UtcZone
{
    UtcZone() { setenv("TZ", "UTC", 1); }
} g_utc;

} // namespace

// Input: byte 0 picks the check, the rest is the text.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const std::string text = fuzz::text(data + 1, size - 1);
    switch (data[0] % 4) {
    case 0: {
        const auto t = devicesim::parseTimeText(text);
        // Offsets can move an instant just outside the four-digit years that the text form holds.
        static const int64_t kFirst = devicesim::daysFromCivil({1, 1, 1}) * 86400;
        static const int64_t kLast = devicesim::daysFromCivil({9999, 12, 31}) * 86400 + 86399;
        if (t && *t >= kFirst && *t <= kLast) {
            // A text it accepts names an instant that it writes and reads back unchanged.
            const std::string formatted = devicesim::formatLocalTimeText(*t);
            const auto back = devicesim::parseTimeText(formatted);
            FUZZ_CHECK(back.has_value() && *back == *t);
        }
        break;
    }
    default: {
        static const char* const kConds[] = {"CountByTimeCond", "CountByEventTypeCond",
                                             "CountByTaskCond"};
        const unsigned which = data[0] % 4 - 1;
        const devicesim::PeriodRequest r =
            devicesim::parsePeriodRequest(text, kConds[which], which == 0);
        if (r.ok) {
            FUZZ_CHECK(r.badField.empty());
            FUZZ_CHECK(r.start <= r.end);
            FUZZ_CHECK(r.end - r.start <= devicesim::kMaxSpanSeconds);
        } else {
            FUZZ_CHECK(!r.badField.empty());
            // The status body naming the field is valid whatever the field and URL hold.
            const std::string body = devicesim::badParametersBody("/ISAPI/x", r.badField);
            FUZZ_CHECK(!body.empty());
        }
        break;
    }
    }
    return 0;
}
