// History generator: per-task rhythm, weekday/weekend difference, quiet days, seeded hashing
// throughout.
#include "Generator.h"

#include "TimeText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace devicesim {

namespace {

// splitmix64: the same numbers on every platform, unlike the standard distributions.
uint64_t mix(uint64_t x)
{
    // The added constant keeps an input of 0 from staying 0 through the shifts and
    // multiplications. Overflow is intended, as unsigned arithmetic wraps.
    x += 0x9E3779B97F4A7C15ULL;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
    return x ^ (x >> 31);
}

// Chains the parts through one round each, so their order matters, and an omitted part counts as
// 0. Callers pass a constant of their own beside the seed, which keeps the draws for ids, names,
// plans and days apart.
uint64_t hashOf(uint64_t a, uint64_t b, uint64_t c = 0, uint64_t d = 0)
{
    return mix(mix(mix(mix(a) ^ b) ^ c) ^ d);
}

// A stream of numbers set by its start state alone. Every draw moves the state on, so an added,
// removed or reordered draw changes all that follow in the same stream.
struct Rng
{
    uint64_t state;
    uint64_t next() { return state = mix(state); }
    // The top 53 bits, scaled by 2^-53, fill a double exactly and give 0 <= x < 1.
    double uniform() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }
    // n must be above 0, as it is the divisor.
    int below(int n) { return static_cast<int>(next() % static_cast<uint64_t>(n)); }
    // Small rates multiply uniform draws until the product falls to exp(-lambda), and the count of
    // factors before that is the result. With lambda 2 the limit is about 0.135: draws 0.5, 0.6,
    // 0.4 give products 0.5, 0.3, 0.12, so the result is 2. The number of draws used varies with
    // the result.
    int poisson(double lambda)
    {
        if (lambda <= 0)
            return 0;
        if (lambda > 30) { // normal approximation keeps big rates cheap
            // The lower bound on u1 keeps the logarithm finite when the draw is 0.
            const double u1 = std::max(uniform(), 1e-12), u2 = uniform();
            const double z = std::sqrt(-2 * std::log(u1)) * std::cos(6.283185307179586 * u2);
            return std::max(0, static_cast<int>(std::lround(lambda + z * std::sqrt(lambda))));
        }
        const double limit = std::exp(-lambda);
        int k = 0;
        double p = uniform();
        while (p > limit) {
            ++k;
            p *= uniform();
        }
        return k;
    }
};

const char* const kNames[] = {
    "North gate",       "South gate",        "Main entrance",        "Lobby",
    "Reception desk",   "Warehouse aisle 3", "Warehouse aisle 7",    "Loading dock 1",
    "Loading dock 2",   "Parking level B1",  "Parking level B2",     "Car park entrance",
    "Bike shed",        "Staff canteen",     "Stairwell east",       "Stairwell west",
    "Server room door", "Roof access",       "Back alley",           "Front yard",
    "Playground",       "Corridor 2F",       "Corridor 3F",          "Elevator hall",
    "Meeting room A",   "Cash desk 4",       "Shop floor",           "Fire exit rear",
    "Fence line west",  "Perimeter north",   "Visitor car park",     "Garden path",
    "Boiler room",      "Mail room",         "Library reading room", "Gym",
    "Courtyard",        "Side entrance",     "Delivery bay",         "Security office"};
// The count follows the list. Adding or removing a name changes the shuffle, and so the names a
// given seed produces.
constexpr int kNameCount = sizeof(kNames) / sizeof(kNames[0]);

// Relative activity by local hour for three kinds of place.
const double kOffice[24] = {0.02, 0.01, 0.01, 0.01, 0.02, 0.05, 0.2, 0.6, 1.0, 0.9, 0.7,  0.7,
                            0.9,  0.8,  0.7,  0.7,  0.8,  1.0,  0.7, 0.4, 0.2, 0.1, 0.05, 0.03};
const double kOutdoor[24] = {0.1, 0.08, 0.06, 0.05, 0.06, 0.15, 0.4, 0.8, 1.0, 0.8,  0.6,  0.6,
                             0.7, 0.6,  0.6,  0.7,  0.9,  1.0,  0.9, 0.7, 0.5, 0.35, 0.25, 0.15};
const double kShop[24] = {0.01, 0.01, 0.01, 0.01, 0.01, 0.02, 0.05, 0.1, 0.3, 0.6, 0.8,  0.9,
                          1.0,  0.9,  0.9,  0.9,  1.0,  1.0,  0.9,  0.8, 0.5, 0.2, 0.05, 0.02};

struct TaskPlan
{
    std::string id;
    std::string name;
    // One of the 24-entry tables above, indexed by local hour; not owned.
    const double* profile;
    double weekendFactor;
    double peakRate;                                 // events per hour at the profile's peak
    std::vector<std::pair<std::string, double>> mix; // type, cumulative weight
};

// Formats two hashes as a version 4 UUID: the fixed bits 0x4000 and 0x8000 set the version and
// variant digits. The id depends on seed and index only, so a task keeps it on every day and for
// any task count. The text has 36 characters, which fit the buffer with the terminator.
std::string taskId(uint64_t seed, int index)
{
    const uint64_t a = hashOf(seed, 0x7461736bULL, static_cast<uint64_t>(index));
    const uint64_t b = mix(a);
    char buf[40];
    std::snprintf(buf, sizeof buf, "%08x-%04x-%04x-%04x-%012llx", static_cast<unsigned>(a >> 32),
                  static_cast<unsigned>((a >> 16) & 0xFFFF),
                  static_cast<unsigned>(0x4000 | (a & 0x0FFF)),
                  static_cast<unsigned>(0x8000 | ((b >> 48) & 0x3FFF)),
                  static_cast<unsigned long long>(b & 0xFFFFFFFFFFFFULL));
    return buf;
}

// Draws each task's fixed traits from a stream of its own, seeded by its index, so raising the
// task count leaves the traits of earlier tasks unchanged.
std::vector<TaskPlan> planTasks(const GenerateOptions& o, const std::vector<std::string>& types)
{
    const std::vector<std::string> names = generatedTaskNames(o);
    std::vector<TaskPlan> plans;
    for (int i = 0; i < o.tasks; ++i) {
        Rng rng{hashOf(o.seed, 0x706c616eULL, static_cast<uint64_t>(i))};
        TaskPlan t;
        t.id = taskId(o.seed, i);
        t.name = names[static_cast<size_t>(i)];
        const int kind = rng.below(3);
        t.profile = kind == 0 ? kOffice : kind == 1 ? kOutdoor : kShop;
        t.weekendFactor = kind == 0   ? 0.25 + 0.2 * rng.uniform()
                          : kind == 1 ? 0.6 + 0.3 * rng.uniform()
                                      : 1.2 + 0.4 * rng.uniform();
        // The product of two draws favours low rates: the range is 0.8 to 7.8, but the mean is
        // about 2.55.
        t.peakRate = 0.8 + 7.0 * rng.uniform() * rng.uniform();
        // Each task watches a few types, one of them dominant.
        std::vector<int> order(types.size());
        for (size_t k = 0; k < order.size(); ++k)
            order[k] = static_cast<int>(k);
        // A Fisher-Yates shuffle; taking the first entries of the order below then picks distinct
        // types.
        for (size_t k = order.size(); k > 1; --k)
            std::swap(order[k - 1], order[static_cast<size_t>(rng.below(static_cast<int>(k)))]);
        const int count = std::min<int>(static_cast<int>(types.size()), 1 + rng.below(5));
        double total = 0;
        for (int k = 0; k < count; ++k) {
            // The first type weighs 6 to 12, the others 0.5 to 3.5 each. The running total is
            // stored, not the weight itself.
            total += k == 0 ? 6.0 + 6.0 * rng.uniform() : 0.5 + 3.0 * rng.uniform();
            t.mix.emplace_back(types[static_cast<size_t>(order[static_cast<size_t>(k)])], total);
        }
        // Scales the totals so that the last is 1. Weights 8 and 2 are stored as 8 and 10 and
        // become 0.8 and 1.0.
        for (auto& m : t.mix)
            m.second /= total;
        plans.push_back(std::move(t));
    }
    return plans;
}

// Accepts digits only, so signs, spaces and suffixes fail. Zero passes: callers that need at least
// 1 check that themselves.
bool parsePositive(const std::string& v, long long max, long long& out)
{
    if (v.empty() || v.size() > 19)
        return false;
    for (char c : v)
        if (c < '0' || c > '9')
            return false;
    out = std::atoll(v.c_str());
    return out >= 0 && out <= max;
}

} // namespace

// Starts from the defaults, so an empty text succeeds with them. A repeated key takes its last
// value, and one trailing comma is accepted while an empty item between commas is not. On failure
// the items read before the bad one stay in the result.
bool parseGenerateSpec(const std::string& text, GenerateOptions& out, std::string* error)
{
    out = GenerateOptions();
    size_t pos = 0;
    while (pos < text.size()) {
        size_t comma = text.find(',', pos);
        if (comma == std::string::npos)
            comma = text.size();
        const std::string item = text.substr(pos, comma - pos);
        pos = comma + 1;
        const size_t eq = item.find('=');
        const std::string key = item.substr(0, eq);
        const std::string value = eq == std::string::npos ? std::string() : item.substr(eq + 1);
        long long n = 0;
        // A known key with a bad value fails its own condition, matches no other key and so ends
        // in the error branch too.
        if (key == "days" && parsePositive(value, 400, n) && n >= 1)
            out.days = static_cast<int>(n);
        else if (key == "tasks" && parsePositive(value, 1000, n) && n >= 1)
            out.tasks = static_cast<int>(n);
        else if (key == "seed" && parsePositive(value, 999999999999999999LL, n))
            out.seed = static_cast<uint64_t>(n);
        else {
            if (error)
                *error =
                    "invalid --generate item \"" + item + "\" (days=1..400, tasks=1..1000, seed=N)";
            return false;
        }
    }
    return true;
}

std::vector<std::string> generatedTaskNames(const GenerateOptions& o)
{
    // A seeded shuffle of the names; beyond the list, names repeat with a number.
    std::vector<int> order(kNameCount);
    for (int k = 0; k < kNameCount; ++k)
        order[static_cast<size_t>(k)] = k;
    // The stream does not depend on the task count, so the first names stay the same when tasks
    // are added.
    Rng rng{hashOf(o.seed, 0x6e616d65ULL)};
    for (int k = kNameCount; k > 1; --k)
        std::swap(order[static_cast<size_t>(k - 1)], order[static_cast<size_t>(rng.below(k))]);
    std::vector<std::string> names;
    for (int i = 0; i < o.tasks; ++i) {
        std::string name = kNames[order[static_cast<size_t>(i % kNameCount)]];
        // With 40 names, task 40 reuses the name of task 0 with " 2" added, and task 80 with " 3".
        if (i >= kNameCount)
            name += " " + std::to_string(i / kNameCount + 1);
        names.push_back(name);
    }
    return names;
}

std::vector<Event> generateHistory(const GenerateOptions& o, const std::vector<std::string>& types,
                                   int64_t now)
{
    std::vector<Event> events;
    // Without a type the plans would have an empty mix, which the type choice below indexes.
    if (types.empty())
        return events;
    const std::vector<TaskPlan> plans = planTasks(o, types);
    const CivilDate today = localDateOf(now);
    for (int d = o.days - 1; d >= 0; --d) {
        const CivilDate date = addDays(today, -d);
        const int64_t dayKey = daysFromCivil(date);
        const int64_t dayStart = localDayStart(date);
        // Taken from the next calendar date rather than by adding 86400 s, so days of 23 or 25
        // hours keep their true length.
        const int64_t dayEnd = localDayStart(addDays(date, 1));
        // The added 7 keeps the remainder from going negative before 1970: day -1 gives (-1 + 7 +
        // 4) % 7 = 3, a Wednesday.
        const int weekday =
            static_cast<int>(((dayKey % 7) + 7 + 4) % 7); // 0 = Sunday; 1970-01-01 was a Thursday
        const bool weekend = weekday == 0 || weekday == 6;
        // About one day in fifteen the whole site is quiet (holiday, maintenance).
        const bool quietSite =
            hashOf(o.seed, 0x71756965ULL, static_cast<uint64_t>(dayKey)) % 15 == 0;
        for (size_t ti = 0; ti < plans.size(); ++ti) {
            const TaskPlan& t = plans[ti];
            // A fresh stream per task and date: a day's events do not depend on how many days are
            // generated or on what other tasks drew.
            Rng rng{hashOf(o.seed, static_cast<uint64_t>(ti), static_cast<uint64_t>(dayKey),
                           0x646179ULL)};
            if (rng.below(100) < 6)
                continue; // this camera was offline all day
            double dayFactor = (weekend ? t.weekendFactor : 1.0) * (0.75 + 0.5 * rng.uniform());
            if (quietSite)
                dayFactor *= 0.05;
            // Slots are steps of elapsed time, and the local hour is looked up for each. An hour
            // repeated by a clock change therefore gets its rate twice, and a skipped one gets
            // none.
            for (int64_t slot = dayStart; slot < dayEnd; slot += 3600) {
                const int64_t slotEnd = std::min(slot + 3600, dayEnd);
                const time_t tt = static_cast<time_t>(slot);
                struct tm tm
                {
                };
                localtime_r(&tt, &tm);
                const int n = rng.poisson(t.peakRate * t.profile[tm.tm_hour] * dayFactor);
                for (int k = 0; k < n; ++k) {
                    const int64_t when =
                        slot +
                        static_cast<int64_t>(rng.next() % static_cast<uint64_t>(slotEnd - slot));
                    const double pick = rng.uniform();
                    size_t m = 0;
                    // Finds the first type whose cumulative weight reaches the draw: with 0.8 and
                    // 1.0, a draw of 0.85 picks the second. The bound makes the last type the
                    // fallback.
                    while (m + 1 < t.mix.size() && pick > t.mix[m].second)
                        ++m;
                    // Future events are dropped only after their draws are made, so a later run on
                    // the same day yields the same earlier events plus the new ones.
                    if (when > now)
                        continue;
                    events.push_back({when, t.id, t.name, t.mix[m].first});
                }
            }
        }
    }
    // Within a day the events were made task by task, so they are not yet in time order. Events of
    // the same second end up in no particular order.
    std::sort(events.begin(), events.end(),
              [](const Event& a, const Event& b) { return a.time < b.time; });
    return events;
}

} // namespace devicesim
