// Shared pieces of the libFuzzer harnesses: input as text and invariant checks that stop the run.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace fuzz {

[[noreturn]] inline void invariantFailed(const char* what, const char* file, int line)
{
    std::fprintf(stderr, "INVARIANT FAILED at %s:%d: %s\n", file, line, what);
    std::abort(); // libFuzzer reports a deadly signal and writes the reproducer
}

inline std::string text(const uint8_t* data, size_t size)
{
    return std::string(reinterpret_cast<const char*>(data), size);
}

} // namespace fuzz

#define FUZZ_CHECK(cond)                                                                           \
    do {                                                                                           \
        if (!(cond))                                                                               \
            ::fuzz::invariantFailed(#cond, __FILE__, __LINE__);                                    \
    } while (0)
