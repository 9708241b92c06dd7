// varno-kit's command line: help for every subcommand, exit code 2 for a
// wrong command line, 1 for bad input, and -o.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kit/kit_run.h"

namespace varno {
namespace {

using testing::data_path;
using ::testing::HasSubstr;
using testing::KitResult;
using testing::ScratchDir;

class SubcommandHelp : public ::testing::TestWithParam<std::string> {};

// Help that was asked for is a result, not an error: it goes to standard output, and standard
// error stays empty. The usage and example lines must carry the subcommand's own name, so text
// copied from another one fails.
TEST_P(SubcommandHelp, GoesToStandardOutputWithExitZero) {
    ScratchDir dir;
    const KitResult run = dir.kit({GetParam(), "--help"});
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_THAT(run.out, HasSubstr("Usage: varno-kit " + GetParam() + " [OPTIONS]"));
    EXPECT_THAT(run.out, HasSubstr("-o,--output FILE"));
    EXPECT_THAT(run.out, HasSubstr("Example: varno-kit " + GetParam() + " "));
    EXPECT_EQ(run.err, "");
}

// A name added here must have help with a usage line, the -o option and an example.
INSTANTIATE_TEST_SUITE_P(Cli, SubcommandHelp, ::testing::Values("shared", "sol", "check", "plot", "convergence"));

TEST(Cli, TopLevelHelpListsTheSubcommands) {
    ScratchDir dir;
    const KitResult run = dir.kit({"--help"});
    EXPECT_EQ(run.exit_code, 0);
    // The newline and two blanks before the name, and the blank after it, match an entry of the
    // list; a mention in running text or a longer name with the same start does not count.
    for (const char* name : {"shared", "sol", "check", "plot", "convergence"})
        EXPECT_THAT(run.out, HasSubstr(std::string("\n  ") + name + " "));
}

TEST(Cli, HelpStatesWhatTheSubcommandsPromise) {
    ScratchDir dir;
    // The expected text includes the line break, so wrapping this help differently fails the test
    // even with the same words.
    EXPECT_THAT(dir.kit({"check", "--help"}).out,
                HasSubstr("Infeasibility and the residual warning are reported but do not change\nthe exit code"));
    EXPECT_THAT(dir.kit({"convergence", "--help"}).out, HasSubstr("runs are grouped ten at a time"));
}

// The name becomes part of the test's name, where GoogleTest allows only letters, digits and
// underscores and needs each to be unique. The message is a fragment, not the whole error text.
struct WrongLine {
    const char* name;
    std::vector<std::string> args;
    const char* message;  // in standard error
};

// GoogleTest finds this by argument lookup, so it has to stay in the namespace of WrongLine.
// Without it a failing case would be printed as the raw bytes of the struct.
void PrintTo(const WrongLine& c, std::ostream* os) { *os << c.name; }

class WrongCommandLine : public ::testing::TestWithParam<WrongLine> {};

// The test creates none of the files its cases name. Exit code 2, not the 1 of a file that cannot
// be opened, shows that the line is refused before its input is read.
TEST_P(WrongCommandLine, ExitsWithTwo) {
    ScratchDir dir;
    const KitResult run = dir.kit(GetParam().args);
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_THAT(run.err, HasSubstr(GetParam().message));
    EXPECT_EQ(run.out, "");
}

const std::string vrp = "a.vrp";
const std::string shared = "a_Gurobi.txt";

// A few cases expect just the option or word at fault, which leaves the wording around it free.
// Zero is refused for --line and --invocation just as a word that is no number is for --line.
INSTANTIATE_TEST_SUITE_P(
    Cli, WrongCommandLine,
    ::testing::Values(
        WrongLine{"no_subcommand", {}, "A subcommand is required"},
        WrongLine{"unknown_subcommand", {"draw"}, "no subcommand 'draw'"},
        WrongLine{"missing_positional", {"shared", vrp}, "SOLUTION is required"},
        WrongLine{"extra_positional", {"shared", vrp, "a.sol", "b.sol"}, "b.sol"},
        WrongLine{"unknown_option", {"sol", vrp, shared, "--fast"}, "--fast"},
        WrongLine{"output_without_file", {"shared", vrp, "a.sol", "-o"}, "-o"},
        WrongLine{"neither_solution_nor_summary", {"check", vrp, shared}, "SOLUTION or --summary is required"},
        WrongLine{"solution_and_summary", {"plot", vrp, shared, "a.sol", "--summary", "s.csv"}, "excludes"},
        WrongLine{"line_without_summary", {"check", vrp, shared, "a.sol", "--line", "2"}, "--line requires --summary"},
        WrongLine{"line_not_a_number", {"check", vrp, shared, "--summary", "s.csv", "--line", "two"}, "--line"},
        WrongLine{"line_zero", {"check", vrp, shared, "--summary", "s.csv", "--line", "0"}, "--line"},
        WrongLine{"invocation_zero", {"convergence", "out.csv", "--invocation", "0"}, "--invocation"},
        WrongLine{"seed_without_sample", {"verify", "study", "--seed", "3"}, "--seed requires --sample"}),
    [](const auto& p) { return std::string(p.param.name); });

// Standard error is compared whole: the program's name, the file, the reason and one newline. An
// additional warning or a changed path would fail it.
TEST(Cli, BadInputExitsWithOneAndNamesTheFile) {
    ScratchDir dir;
    const std::string p16 = data_path("P-n16-k8.vrp");
    const std::string p16_shared = data_path("P-n16-k8_Gurobi.txt");
    // An absolute path, since the kit runs in the scratch folder; the message must repeat it as
    // given, followed by the number of the bad line.
    const std::string bad_shared = std::string(VARNO_SOURCE_DIR) + "/tests/fixtures/shared/bad_route_word.txt";
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"check", p16, "none_Gurobi.txt", data_path("P-n16-k8.sol")},
         "none_Gurobi.txt: cannot open: No such file or directory"},
        {{"plot", p16, p16_shared, "none.sol"}, "none.sol: cannot open: No such file or directory"},
        {{"check", p16, bad_shared, data_path("P-n16-k8.sol")}, bad_shared + ":2: Bad shared-route file"},
        {{"shared", p16, data_path("P-n16-k8.sol"), "-o", "no/such/folder/out.txt"},
         "no/such/folder/out.txt: cannot open for writing"},
    };
    for (const auto& [args, message] : cases) {
        const KitResult run = dir.kit(args);
        EXPECT_EQ(run.exit_code, 1) << message;
        EXPECT_EQ(run.err, "varno-kit: " + message + "\n");
    }
}

TEST(Cli, DashOWritesTheFileAndNothingToStandardOutput) {
    ScratchDir dir;
    const std::vector<std::string> args = {"check", data_path("P-n16-k8.vrp"), data_path("P-n16-k8_Gurobi.txt"),
                                           data_path("P-n16-k8.sol")};
    // The same check runs twice, and this first run supplies the text the written file has to
    // match byte for byte.
    const KitResult to_stdout = dir.kit(args);
    std::vector<std::string> to_file_args = args;
    to_file_args.insert(to_file_args.end(), {"-o", "report.txt"});
    const KitResult to_file = dir.kit(to_file_args);
    EXPECT_EQ(to_file.exit_code, 0);
    EXPECT_EQ(to_file.out, "");
    EXPECT_EQ(testing::read_file(dir / "report.txt"), to_stdout.out);
    // Two empty reports would also be equal, so one known line shows that there was a report to
    // compare.
    EXPECT_THAT(to_stdout.out, HasSubstr("Result:             OK\n"));
}

}  // namespace
}  // namespace varno
