// Every fuzz seed and every found reproducer, run through its harness and its invariant checks.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#define REPLAY_DECLARE(name) extern "C" int replay_##name##_one(const uint8_t*, size_t);
REPLAY_DECLARE(fuzz_jsonstruct)
REPLAY_DECLARE(fuzz_returndata)
REPLAY_DECLARE(fuzz_rjreturndata)
REPLAY_DECLARE(fuzz_str2errorcode)
REPLAY_DECLARE(fuzz_trelvon_support)
REPLAY_DECLARE(fuzz_trelvon_bytime)
REPLAY_DECLARE(fuzz_trelvon_byeventtype)
REPLAY_DECLARE(fuzz_trelvon_bytask)
REPLAY_DECLARE(fuzz_requestline)
REPLAY_DECLARE(fuzz_csvline)
REPLAY_DECLARE(fuzz_simrequest)
// The harnesses that quieten the log first.
extern "C" int replay_fuzz_jsonstruct_init(int*, char***);
extern "C" int replay_fuzz_returndata_init(int*, char***);
extern "C" int replay_fuzz_rjreturndata_init(int*, char***);
extern "C" int replay_fuzz_str2errorcode_init(int*, char***);

namespace {

namespace fs = std::filesystem;
using OneInput = int (*)(const uint8_t*, size_t);

struct Harness
{
    const char* name;
    OneInput run;
};

void PrintTo(const Harness& h, std::ostream* os)
{
    *os << h.name;
}

#define REPLAY_ENTRY(name)                                                                         \
    Harness                                                                                        \
    {                                                                                              \
#name, replay_##name##_one                                                                 \
    }
const Harness kHarnesses[] = {
    REPLAY_ENTRY(fuzz_jsonstruct),          REPLAY_ENTRY(fuzz_returndata),
    REPLAY_ENTRY(fuzz_rjreturndata),        REPLAY_ENTRY(fuzz_str2errorcode),
    REPLAY_ENTRY(fuzz_trelvon_support),     REPLAY_ENTRY(fuzz_trelvon_bytime),
    REPLAY_ENTRY(fuzz_trelvon_byeventtype), REPLAY_ENTRY(fuzz_trelvon_bytask),
    REPLAY_ENTRY(fuzz_requestline),         REPLAY_ENTRY(fuzz_csvline),
    REPLAY_ENTRY(fuzz_simrequest),
};

std::vector<fs::path> filesIn(const fs::path& folder)
{
    std::vector<fs::path> files;
    if (fs::is_directory(folder))
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.is_regular_file())
                files.push_back(entry.path());
    return files;
}

std::string contents(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void run(const Harness& h, const std::string& input)
{
    // A copy of exactly the input's size, so that ASan sees any read past its end.
    std::vector<uint8_t> bytes(input.begin(), input.end());
    h.run(bytes.empty() ? nullptr : bytes.data(), bytes.size());
}

class FuzzReplay : public ::testing::TestWithParam<Harness>
{
protected:
    static void SetUpTestSuite()
    {
        replay_fuzz_jsonstruct_init(nullptr, nullptr);
        replay_fuzz_returndata_init(nullptr, nullptr);
        replay_fuzz_rjreturndata_init(nullptr, nullptr);
        replay_fuzz_str2errorcode_init(nullptr, nullptr);
    }
};

// The harness stops the process on a broken invariant, a sanitizer on a memory fault.
TEST_P(FuzzReplay, SeedsAndReproducersKeepEveryInvariant)
{
    const Harness& h = GetParam();
    const fs::path source(EVENTDASH_SOURCE_DIR);
    const auto seeds = filesIn(source / "tests/fuzz/corpus" / h.name);
    EXPECT_FALSE(seeds.empty()) << "no seeds in tests/fuzz/corpus/" << h.name;
    auto files = seeds;
    for (const auto& f : filesIn(source / "tests/fuzz_regressions/inputs" / h.name))
        files.push_back(f);
    for (const auto& f : files) {
        SCOPED_TRACE(f.string());
        run(h, contents(f));
    }
    // Every harness also takes the empty input and a lone byte.
    run(h, std::string());
    run(h, std::string(1, '\0'));
}

INSTANTIATE_TEST_SUITE_P(Harnesses, FuzzReplay, ::testing::ValuesIn(kHarnesses),
                         [](const ::testing::TestParamInfo<Harness>& info) {
                             return std::string(info.param.name);
                         });

// Nesting as deep as a device answer or a simulator request body can be: the parsers must neither
// recurse off the stack nor take it as a document.
TEST(FuzzReplayDepth, DeepNestingIsRejectedWithoutExhaustingTheStack)
{
    struct Case
    {
        const char* harness;
        std::string input;
    };
    const std::string deepArrays(64 * 1024, '[');
    const Case cases[] = {
        {"fuzz_trelvon_bytime", "{\"CountByTimeResult\":" + deepArrays},
        {"fuzz_trelvon_bytask", deepArrays},
        {"fuzz_rjreturndata", "{\"data\":" + deepArrays},
        {"fuzz_returndata", std::string(1, '\x01') + "{\"data\":" + deepArrays},
        {"fuzz_jsonstruct", std::string("\x07\x00", 2) + "{\"batchSendDataList\":" + deepArrays},
        {"fuzz_simrequest", std::string(1, '\x01') + deepArrays.substr(0, 64 * 1024 - 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.harness);
        for (const Harness& h : kHarnesses)
            if (std::string(h.name) == c.harness)
                run(h, c.input);
    }
}

} // namespace
