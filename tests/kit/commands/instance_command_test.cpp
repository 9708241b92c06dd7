// varno-kit instance: a CVRPLIB instance with its keys in another order and
// keys the program does not know, rewritten into the layout varno reads; the
// runs on it are the runs on the bundled file. And each refusal with its
// reason.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/kit_run.h"
#include "support/text.h"

namespace varno {
namespace {

using testing::data_path;
using ::testing::HasSubstr;
using testing::KitResult;
using testing::ScratchDir;

// The bundled A-n32-k5 as a tool of the field writes it: lower-case keys in
// another order, a VEHICLES key, tabs, a section the model has no use for.
std::string field_layout() {
    const std::vector<std::string> lines = testing::lines_of(testing::read_file(data_path("A-n32-k5.vrp")));
    std::string text =
        "type: CVRP\nname: A-n32-k5\nEDGE_WEIGHT_TYPE:EUC_2D\ncapacity : 100\nVEHICLES : 5\n"
        "COMMENT : Augerat et al, Optimal value: 784\nDIMENSION : 32\nSERVICE_TIME : 0\n";
    std::size_t k = 0;
    while (lines[k].find("NODE_COORD_SECTION") == std::string::npos) ++k;
    for (; k < lines.size() && lines[k].find("DEPOT_SECTION") == std::string::npos; ++k) {
        std::string line = lines[k];
        for (char& ch : line)
            if (ch == ' ') ch = '\t';
        text += line + "\n";
    }
    text += "DISPLAY_DATA_SECTION\n1 0 0\n2 1 1\nDEPOT_SECTION\n1\n-1\nEOF\n";
    return text;
}

// Every run's cost, as the console gives it.
std::vector<std::string> run_costs(const ScratchDir& dir, const std::string& instance) {
    const KitResult run =
        dir.varno({"-c", "1", "-f", instance, "-F", data_path("A-n32-k5_Gurobi.txt"), "-I", "3", "-U", "1", "-K", "0"});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    std::vector<std::string> costs;
    for (const std::string& line : testing::lines_of(run.out))
        if (line.find("every_time_cost") != std::string::npos) costs.push_back(line);
    return costs;
}

TEST(InstanceCommand, RewritesAFieldLayoutIntoTheProgramsAndItsRunsAreTheBundledFilesRuns) {
    ScratchDir dir;
    testing::write_file(dir.path() / "field.vrp", field_layout());
    const KitResult bundled = dir.kit({"instance", data_path("A-n32-k5.vrp")});
    ASSERT_EQ(bundled.exit_code, 0) << bundled.err;
    const KitResult field = dir.kit({"instance", "field.vrp", "-o", "varno.vrp"});
    ASSERT_EQ(field.exit_code, 0) << field.err;
    const std::string rewritten = testing::read_file(dir.path() / "varno.vrp");
    EXPECT_EQ(rewritten, bundled.out);
    const std::vector<std::string> lines = testing::lines_of(rewritten);
    ASSERT_GE(lines.size(), 8u);
    EXPECT_EQ(lines[1], "COMMENT : (rewritten by varno-kit, No of trucks: 5, Optimal value: 784)");
    EXPECT_EQ(lines[7], "1 82 76");

    // The program refuses the field's layout and takes the rewritten one.
    EXPECT_NE(dir.varno({"-c", "1", "-f", "field.vrp", "-F", data_path("A-n32-k5_Gurobi.txt"), "-I", "3"}).exit_code,
              0);
    const std::vector<std::string> costs = run_costs(dir, "varno.vrp");
    EXPECT_EQ(costs.size(), 10u);
    EXPECT_EQ(costs, run_costs(dir, data_path("A-n32-k5.vrp")));

    // -V before the instance's own fleet.
    const KitResult fleet = dir.kit({"instance", "field.vrp", "-V", "6"});
    EXPECT_THAT(fleet.out, HasSubstr("No of trucks: 6,"));
}

// varno reads the best value as an int: one beyond it is left out, and said so.
TEST(InstanceCommand, LeavesOutABestValueBeyondWhatVarnoReads) {
    const struct {
        const char* value;
        const char* written;
        bool noted;
    } cases[] = {{"2147483647", "2147483647", false}, {"2147483648", "0", true}, {"99999999999", "0", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        std::string text = field_layout();
        const std::string from = "Optimal value: 784";
        text.replace(text.find(from), from.size(), std::string("Optimal value: ") + c.value);
        ScratchDir dir;
        testing::write_file(dir.path() / "in.vrp", text);
        const KitResult r = dir.kit({"instance", "in.vrp"});
        EXPECT_EQ(r.exit_code, 0) << r.err;
        EXPECT_THAT(r.out, HasSubstr(std::string("No of trucks: 5, Optimal value: ") + c.written + ")\n"));
        EXPECT_EQ(r.err, c.noted ? std::string("varno-kit: in.vrp: the COMMENT's best value ") + c.value +
                                       " is more than varno reads (2147483647): left out\n"
                                 : "");
    }
}

struct Refusal {
    std::string name;
    std::string from;  // a line of the field layout, replaced by
    std::string to;
    std::string message;
};

class InstanceRefusal : public ::testing::TestWithParam<Refusal> {};

TEST_P(InstanceRefusal, SaysWhy) {
    const Refusal& c = GetParam();
    std::string text = field_layout();
    const std::size_t at = text.find(c.from);
    ASSERT_NE(at, std::string::npos) << c.from;
    text.replace(at, c.from.size(), c.to);
    ScratchDir dir;
    testing::write_file(dir.path() / "in.vrp", text);
    const KitResult r = dir.kit({"instance", "in.vrp", "-o", "out.vrp"});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_THAT(r.err, HasSubstr(c.message));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "out.vrp"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InstanceRefusal,
    ::testing::Values(
        Refusal{"explicit", "EDGE_WEIGHT_TYPE:EUC_2D\n", "EDGE_WEIGHT_TYPE : EXPLICIT\n",
                "in.vrp: EDGE_WEIGHT_TYPE EXPLICIT: the program computes EUC_2D distances"},
        Refusal{"matrix", "DISPLAY_DATA_SECTION\n1 0 0\n2 1 1\n", "EDGE_WEIGHT_SECTION\n0 1\n1 0\n",
                "an explicit distance matrix"},
        Refusal{"geo", "EDGE_WEIGHT_TYPE:EUC_2D\n", "EDGE_WEIGHT_TYPE : GEO\n", "EDGE_WEIGHT_TYPE 'GEO'"},
        Refusal{"type", "type: CVRP\n", "TYPE : TSP\n", "TYPE 'TSP': the program solves CVRP"},
        Refusal{"fleet", "name: A-n32-k5\nEDGE_WEIGHT_TYPE:EUC_2D\ncapacity : 100\nVEHICLES : 5\n",
                "name: A32\nEDGE_WEIGHT_TYPE:EUC_2D\ncapacity : 100\n", "gives no fleet"},
        Refusal{"depot", "DEPOT_SECTION\n1\n", "DEPOT_SECTION\n2\n", "the depot must be node 1"},
        Refusal{"twice", "2\t96\t44\n", "1\t96\t44\n", "in.vrp:11: node 1 has coordinates on line 10 already"},
        Refusal{"coordinate", "2\t96\t44\n", "2\t96\tnan\n", "in.vrp:11: 'nan' is not a coordinate"},
        Refusal{"outside", "2\t96\t44\n", "33\t96\t44\n", "node 33 is outside 1..32"},
        Refusal{"no_key", "SERVICE_TIME : 0\n", "SERVICE_TIME 0\n", "in.vrp:8: neither 'KEY : VALUE' nor a section"},
        // Refused before a node is read: nothing is kept for nodes the program would refuse.
        Refusal{"too_many_nodes", "DIMENSION : 32\n", "DIMENSION : 32770\n",
                "in.vrp:7: DIMENSION 32770 is more nodes than the program reads (32769)"},
        Refusal{"most_nodes", "DIMENSION : 32\n", "DIMENSION : 32769\n", "in.vrp: node 33 has no coordinates"}),
    [](const ::testing::TestParamInfo<Refusal>& refusal) { return refusal.param.name; });

}  // namespace
}  // namespace varno
