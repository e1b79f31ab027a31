// Deterministic, plausible event history for the simulator (--generate days=..,tasks=..,seed=..).
#pragma once

#include "EventStore.h"

#include <cstdint>
#include <string>
#include <vector>

namespace devicesim {

struct GenerateOptions
{
    int days = 31;
    int tasks = 40;
    uint64_t seed = 1;
};

// "days=31,tasks=40,seed=1", any subset in any order; false with a reason for anything else.
bool parseGenerateSpec(const std::string& text, GenerateOptions& out, std::string* error);

// Events of the local days from today-(days-1) to now, only of the given types. The events of one
// calendar day depend only on the seed, the task count, the types and that date.
std::vector<Event> generateHistory(const GenerateOptions& options,
                                   const std::vector<std::string>& eventTypes, int64_t now);

// Camera names the generator gives its tasks, in generation order.
std::vector<std::string> generatedTaskNames(const GenerateOptions& options);

} // namespace devicesim
