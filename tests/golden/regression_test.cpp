// Golden regression: the whole output of short invocations on two sample
// instances, times masked, must stay byte for byte what it was when the files
// in this folder were written. Any change of a random draw, a move or a format
// shows up here. After an intended change of behaviour, regenerate with
//   VARNO_UPDATE_GOLDEN=1 ctest -R golden_regression_test
// and review the difference before committing it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>

#include "golden/invocation.h"
#include "support/fixtures.h"

namespace varno {
namespace {

struct GoldenCase {
    const char* instance;
    const char* technique;
};

class Golden : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(Golden, ShortInvocationOutputIsUnchanged) {
    const GoldenCase& c = GetParam();
    const std::string data = std::string(VARNO_SOURCE_DIR) + "/data/";
    const auto run = testing::invoke({"-c", c.technique, "-f", data + c.instance + ".vrp", "-F",
                                      data + c.instance + "_Gurobi.txt", "-I", "3", "-U", "2"});
    ASSERT_EQ(run.exit_code, 0) << run.console;
    const std::string actual = testing::normalised(run);
    const std::string golden_path = std::string(VARNO_SOURCE_DIR) + "/tests/golden/" + c.instance + ".txt";

    const char* update = std::getenv("VARNO_UPDATE_GOLDEN");
    if (update && std::string(update) == "1") {
        std::ofstream(golden_path, std::ios::binary) << actual;
        GTEST_SKIP() << "rewrote " << golden_path;
    }
    const std::string expected = testing::read_whole_file(golden_path);
    ASSERT_FALSE(expected.empty()) << "missing " << golden_path << "; run with VARNO_UPDATE_GOLDEN=1";
    if (actual != expected) {
        // Point at the first differing line rather than dumping both texts.
        std::size_t at = 0;
        while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
        const std::size_t line_start = expected.rfind('\n', at == 0 ? 0 : at - 1);
        const std::size_t from = line_start == std::string::npos ? 0 : line_start + 1;
        const int line = static_cast<int>(std::count(expected.begin(), expected.begin() + static_cast<long>(from), '\n')) + 1;
        FAIL() << golden_path << " differs from line " << line << ":\n expected: "
               << expected.substr(from, expected.find('\n', from) - from) << "\n actual:   "
               << actual.substr(from, actual.find('\n', from) - from);
    }
}

// Two instances, two techniques: the binomial rand variant and the
// exponential best variant between them reach every branch of the step.
INSTANTIATE_TEST_SUITE_P(SampleInstances, Golden,
                         ::testing::Values(GoldenCase{"P-n16-k8", "1"}, GoldenCase{"A-n32-k5", "4"}),
                         [](const auto& info) { return testing::instance_test_name(info.param.instance); });

}  // namespace
}  // namespace varno
