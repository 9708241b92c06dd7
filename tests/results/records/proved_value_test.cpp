// NAME.opt, what varno-exact proved about an instance: the cases the report
// takes and the ones it refuses with the file and the line.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "results/records/input_error.h"
#include "results/records/proved_value.h"
#include "support/files.h"
#include "support/temporary_folder.h"

namespace varno::testing {
namespace {

// A row with a non-empty error is compared by its message alone, and its optimal, bound and cost
// are not looked at. A row with an empty error must be accepted and match in all three.
struct Case {
    std::string name;
    std::string text;
    bool optimal;
    double bound;
    std::optional<long long> cost;
    std::string error;  // the message when refused
};

// Messages carry a line number where one line is at fault and none where the file as a whole lacks
// something: BadFleet has its VEHICLES line fourth, so it expects x.opt:4, while NoBound names
// x.opt alone.
std::vector<Case> cases() {
    return {
        {"Optimum", "NAME : A\nSTATUS : optimal\nCOST : 757\nBOUND : 757\n", true, 757, 757, ""},
        {"BoundAnyOrderCrLf", "BOUND : 796.4\r\nCOST : 815\r\nSTATUS : time limit\r\nSOLVER : x\r\n", false, 796.4, 815,
         ""},
        {"BoundWithoutSolution", "STATUS : interrupted\nBOUND : 25836\n", false, 25836, std::nullopt, ""},
        {"Infeasible", "STATUS : infeasible\n", false, 0, std::nullopt,
         "x.opt: the instance has no solution: nothing to compare with"},
        {"NoStatus", "COST : 5\nBOUND : 5\n", false, 0, std::nullopt,
         "x.opt: no STATUS line of optimal, time limit or interrupted"},
        {"NoBound", "STATUS : time limit\n", false, 0, std::nullopt, "x.opt: no BOUND line"},
        {"BadBound", "STATUS : optimal\nBOUND : 7x\n", false, 0, std::nullopt, "x.opt:2: the bound '7x' is not a number"},
        {"NoColon", "STATUS optimal\n", false, 0, std::nullopt, "x.opt:1: a line needs a ':' after its key"},
        {"BadFleet", "STATUS : optimal\nCOST : 5\nBOUND : 5\nVEHICLES : 0\n", false, 0, std::nullopt,
         "x.opt:4: the fleet '0' is not a number of vehicles"},
        {"BadDigest", "STATUS : optimal\nCOST : 5\nBOUND : 5\nINSTANCE_SHA256 : none\n", false, 0, std::nullopt,
         "x.opt:4: 'none' is not a SHA-256 as sha256sum prints it"},
        {"OptimumUnlikeCost", "STATUS : optimal\nCOST : 760\nBOUND : 757\n", false, 0, std::nullopt,
         "x.opt: an optimum needs a COST line equal to its BOUND"},
    };
}

class ProvedValueFile : public ::testing::TestWithParam<Case> {};

TEST_P(ProvedValueFile, IsReadOrRefused) {
    const Case& c = GetParam();
    // FAIL() returns from the test body, so a text that is wrongly accepted cannot run on. An
    // exception of another type than InputError is not caught here, and GoogleTest reports it as a
    // failure.
    if (!c.error.empty()) {
        try {
            results::parse_proved_value(c.text, "x.opt");
            FAIL() << "accepted";
        } catch (const results::InputError& error) {
            EXPECT_EQ(std::string(error.what()), c.error);
        }
        return;
    }
    const results::ProvedValue value = results::parse_proved_value(c.text, "x.opt");
    EXPECT_EQ(value.optimal, c.optimal);
    EXPECT_DOUBLE_EQ(value.bound, c.bound);
    // Compared as optionals, so BoundWithoutSolution must come back with no cost at all; a cost of
    // 0 would fail.
    EXPECT_EQ(value.cost, c.cost);
}

// GoogleTest needs these names to be unique and made of letters, digits or underscores. The prefix
// makes the suite Cases/ProvedValueFile, which keeps it apart from the plain tests below that
// share the fixture's name.
INSTANTIATE_TEST_SUITE_P(Cases, ProvedValueFile, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case>& param_info) { return param_info.param.name; });

TEST(ProvedValueFile, SaysWhatItWasProvedOf) {
    // A SHA-256 in hexadecimal has 64 digits, so this has the form the reader asks for.
    const std::string digest(64, 'a');
    const results::ProvedValue value = results::parse_proved_value(
        "STATUS : optimal\nCOST : 5\nBOUND : 5\nVEHICLES : 6\nINSTANCE_SHA256 : " + digest + "\nSHARED_SHA256 : none\n",
        "x.opt");
    EXPECT_EQ(value.vehicles, 6);
    EXPECT_EQ(value.instance_sha256, digest);
    // The word none is accepted for the shared digest, whereas the BadDigest case above has it
    // refused for INSTANCE_SHA256.
    EXPECT_EQ(value.shared_sha256, "none");
    // The three lines are optional: without them the fleet is an empty optional and the digests
    // are empty strings.
    const results::ProvedValue older = results::parse_proved_value("STATUS : optimal\nCOST : 5\nBOUND : 5\n", "x.opt");
    EXPECT_FALSE(older.vehicles.has_value());
    EXPECT_TRUE(older.instance_sha256.empty() && older.shared_sha256.empty());
}

TEST(ProvedValueFile, StandsBesideTheInstance) {
    TemporaryFolder dir;
    const std::string instance = (dir / "A-n32-k5.vrp").string();
    EXPECT_EQ(results::proved_value_path(instance), (dir / "A-n32-k5.opt").string());
    // A missing file is no fault but gives an empty optional. This must run before the file is
    // written below.
    EXPECT_FALSE(results::read_proved_value(instance).has_value());
    write_file(dir / "A-n32-k5.opt", "STATUS : optimal\nCOST : 757\nBOUND : 757\n");
    const std::optional<results::ProvedValue> value = results::read_proved_value(instance);
    ASSERT_TRUE(value.has_value());
    EXPECT_TRUE(value->optimal);
}

}  // namespace
}  // namespace varno::testing
