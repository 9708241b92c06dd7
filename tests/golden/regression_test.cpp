// Golden regression: the whole output of invocations on the sample instances,
// times masked, must stay byte for byte what it was when the files in this
// folder were written. Any change of a random draw, a move or a format shows
// up here. After an intended change of behaviour, regenerate with
//   VARNO_UPDATE_GOLDEN=1 ctest --test-dir build -R Golden
// and review the difference before committing it.
//
// A report file of the longer cases runs to megabytes; the golden file keeps
// its line count and a 64-bit FNV-1a digest instead, which still catches any
// changed byte, while everything else stays readable in a diff.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "golden/invocation.h"
#include "support/files.h"
#include "support/fixtures.h"
#include "support/paths.h"

namespace varno {
namespace {

struct GoldenCase {
    const char* name;  // of the golden file and the test
    const char* instance;
    std::vector<std::string> settings;  // -c and the annealing options
};

// Files larger than this are kept as a digest.
constexpr std::size_t digest_above = 256 * 1024;

std::string digest_line(const std::string& content) {
    std::uint64_t h = 14695981039346656037ull;
    for (const unsigned char ch : content) {
        h ^= ch;
        h *= 1099511628211ull;
    }
    char text[96];
    std::snprintf(text, sizeof text, "<%ld lines, fnv1a64 %016llx>\n",
                  static_cast<long>(std::count(content.begin(), content.end(), '\n')),
                  static_cast<unsigned long long>(h));
    return text;
}

std::string golden_text(const testing::Invocation& run) {
    testing::Invocation shown = run;
    for (auto& [path, content] : shown.files) {
        const std::string masked = testing::mask_times(content);
        if (masked.size() > digest_above) content = digest_line(masked);
    }
    return testing::normalised(shown);
}

class Golden : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(Golden, ShortInvocationOutputIsUnchanged) {
    const GoldenCase& c = GetParam();
    const std::string instance = c.instance;
    std::vector<std::string> args = {"-f", testing::data_path(instance + ".vrp"), "-F",
                                     testing::data_path(instance + "_Gurobi.txt")};
    args.insert(args.begin(), c.settings.begin(), c.settings.end());
    const auto run = testing::invoke(args);
    ASSERT_EQ(run.exit_code, 0) << run.console;
    const std::string actual = golden_text(run);
    const std::string golden_path = testing::source_path("tests/golden/" + std::string(c.name) + ".txt");

    const char* update = std::getenv("VARNO_UPDATE_GOLDEN");
    if (update && std::string(update) == "1") {
        testing::write_file(golden_path, actual);
        GTEST_SKIP() << "rewrote " << golden_path;
    }
    const std::string expected = testing::read_file(golden_path);
    ASSERT_FALSE(expected.empty()) << "missing " << golden_path << "; run with VARNO_UPDATE_GOLDEN=1";
    if (actual != expected) {
        // Point at the first differing line rather than dumping both texts.
        std::size_t at = 0;
        while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
        const std::size_t line_start = expected.rfind('\n', at == 0 ? 0 : at - 1);
        const std::size_t from = line_start == std::string::npos ? 0 : line_start + 1;
        const int line =
            static_cast<int>(std::count(expected.begin(), expected.begin() + static_cast<long>(from), '\n')) + 1;
        FAIL() << golden_path << " differs from line " << line
               << ":\n expected: " << expected.substr(from, expected.find('\n', from) - from)
               << "\n actual:   " << actual.substr(from, actual.find('\n', from) - from);
    }
}

// The binomial rand variant and the exponential best variant between them
// reach every branch of the step; the instances with many routes and transfer
// customers, and a run long enough for its population to converge, reach the
// states that repeat most in the local search.
INSTANTIATE_TEST_SUITE_P(SampleInstances, Golden,
                         ::testing::Values(GoldenCase{"P-n16-k8", "P-n16-k8", {"-c", "1", "-I", "3", "-U", "2"}},
                                           GoldenCase{"A-n32-k5", "A-n32-k5", {"-c", "4", "-I", "3", "-U", "2"}},
                                           GoldenCase{"X-n101-k25", "X-n101-k25", {"-c", "2", "-I", "2", "-U", "1"}},
                                           GoldenCase{"M-n101-k10", "M-n101-k10", {"-c", "3", "-I", "2", "-U", "1"}},
                                           GoldenCase{
                                               "A-n32-k5-long", "A-n32-k5", {"-c", "1", "-I", "50", "-U", "10"}}),
                         [](const auto& test) { return testing::instance_test_name(test.param.name); });

}  // namespace
}  // namespace varno
