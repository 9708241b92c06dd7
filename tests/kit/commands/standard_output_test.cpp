// Every varno-kit command whose result goes to standard output fails, with
// one message, when that output cannot be written: a command that prints to
// a full disk has not done its work.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "kit/kit_run.h"

namespace varno {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using testing::data_path;

struct Printing {
    const char* name;
    std::vector<std::string> args;
};

void PrintTo(const Printing& c, std::ostream* os) { *os << c.name; }

// One short invocation of P-n16-k8, for the commands that read what varno
// wrote (its summary line, its output file).
const testing::ScratchDir& with_one_invocation() {
    static testing::ScratchDir dir;
    static const bool ran = [] {
        const testing::KitResult run = dir.varno({"-c", "1", "-f", data_path("P-n16-k8.vrp"), "-F",
                                                  data_path("P-n16-k8_Gurobi.txt"), "-I", "3", "-U", "2"});
        EXPECT_EQ(run.exit_code, 0) << run.out;
        return true;
    }();
    (void)ran;
    return dir;
}

class StandardOutput : public ::testing::TestWithParam<Printing> {};

TEST_P(StandardOutput, ThatCannotBeWrittenIsAFailureWithOneMessage) {
    const testing::ScratchDir& dir = with_one_invocation();
    const std::string command = testing::command_in(dir.path(), VARNO_KIT_BINARY, GetParam().args) +
                                " < /dev/null > /dev/full 2> kit.stderr";
    const int code = testing::exit_code_of(std::system(command.c_str()));
    const std::string err = testing::read_file(dir / "kit.stderr");
    fs::remove(dir / "kit.stderr");
    EXPECT_EQ(code, 1) << err;
    EXPECT_EQ(err, "varno-kit: standard output: cannot write\n");
}

// Under a file-size limit (ulimit -f, which batch systems pass on to their
// jobs) a result that outgrows it is a failed write, reported as one, not a
// death by signal that a job script could take for some other crash. The
// map of P-n16-k8 is several KiB, over the one-KiB limit.
TEST(FileSizeLimit, AResultPastItIsAFailedWriteWithOneMessage) {
    const testing::ScratchDir& dir = with_one_invocation();
    const std::vector<std::string> plot = {"plot", data_path("P-n16-k8.vrp"), data_path("P-n16-k8_Gurobi.txt"),
                                           data_path("P-n16-k8.sol")};
    const std::string command = "ulimit -f 1; " + testing::command_in(dir.path(), VARNO_KIT_BINARY, plot) +
                                " < /dev/null > map.svg 2> kit.stderr";
    const int code = testing::exit_code_of(std::system(("bash -c " + testing::shell_quoted(command)).c_str()));
    const std::string err = testing::read_file(dir / "kit.stderr");
    fs::remove(dir / "kit.stderr");
    fs::remove(dir / "map.svg");
    EXPECT_EQ(code, 1) << err;
    EXPECT_EQ(err, "varno-kit: standard output: cannot write\n");
}

const std::string p16 = data_path("P-n16-k8.vrp");
const std::string p16_shared = data_path("P-n16-k8_Gurobi.txt");
const std::string p16_sol = data_path("P-n16-k8.sol");

INSTANTIATE_TEST_SUITE_P(
    EveryCommand, StandardOutput,
    ::testing::Values(Printing{"shared", {"shared", p16, p16_sol}},
                      Printing{"sol", {"sol", p16, p16_shared, "output/all_final_output.csv"}},
                      Printing{"check", {"check", p16, p16_shared, p16_sol}},
                      Printing{"plot", {"plot", p16, p16_shared, p16_sol}},
                      Printing{"convergence", {"convergence", "output/P-n16-k8_output_file.csv"}},
                      Printing{"campaign", {"campaign", "--dir", "c", "--dry-run", p16}},
                      Printing{"help", {"--help"}}, Printing{"command_help", {"check", "--help"}}),
    [](const ::testing::TestParamInfo<Printing>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace varno
