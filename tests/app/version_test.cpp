// --version of both programs: what made the build, the version being
// pyproject.toml's, and --version anywhere but alone staying an unknown
// option that takes its value word.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "kit/kit_run.h"
#include "support/files.h"
#include "support/paths.h"
#include "support/text.h"

namespace varno {
namespace {

using ::testing::HasSubstr;
using testing::KitResult;
using testing::ScratchDir;

std::string project_version() {
    static const std::regex line("^version *= *\"([^\"]+)\"");
    for (const std::string& text : testing::lines_of(testing::read_file(testing::source_path("pyproject.toml")))) {
        std::smatch m;
        if (std::regex_search(text, m, line)) return m[1].str();
    }
    return "(none)";
}

struct Program {
    const char* name;
    const char* path;
};

class Version : public ::testing::TestWithParam<Program> {};

TEST_P(Version, NamesVersionCommitCompilerFlagsAndArchitecture) {
    ScratchDir dir;
    const KitResult run = dir.run(GetParam().path, {"--version"});
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.err, "");
    const std::vector<std::string> lines = testing::lines_of(run.out);
    ASSERT_EQ(lines.size(), 5u) << run.out;
    EXPECT_EQ(lines[0], std::string(GetParam().name) + " " + project_version());
    // A checkout's commit (+dirty with changes), or unknown outside one.
    EXPECT_TRUE(std::regex_match(lines[1], std::regex("commit: ([0-9a-f]{40}(\\+dirty)?|unknown)"))) << lines[1];
    EXPECT_THAT(lines[2], ::testing::StartsWith("compiler: "));
    EXPECT_THAT(lines[3], ::testing::StartsWith("flags: "));
    EXPECT_THAT(lines[3], HasSubstr(" -ffp-contract=off"));
    EXPECT_TRUE(std::regex_match(lines[4], std::regex("architecture: [A-Za-z0-9_]+"))) << lines[4];
    EXPECT_THAT(run.out, ::testing::EndsWith("\n"));
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, Version,
                         ::testing::Values(Program{"varno", VARNO_BINARY}, Program{"varno-kit", VARNO_KIT_BINARY}),
                         [](const ::testing::TestParamInfo<Program>& param) {
                             return std::string(param.param.name) == "varno" ? "varno" : "kit";
                         });

TEST(Version, SameBuildDescriptionInBothPrograms) {
    ScratchDir dir;
    const std::string solver = dir.varno({"--version"}).out;
    const std::string kit = dir.kit({"--version"}).out;
    EXPECT_EQ(solver.substr(solver.find('\n')), kit.substr(kit.find('\n')));
}

TEST(Version, ListedInTheHelp) {
    ScratchDir dir;
    EXPECT_THAT(dir.varno({"-h"}).out, HasSubstr("varno --version "));
    EXPECT_THAT(dir.kit({"--help"}).out, HasSubstr("--version"));
}

// Not the only word: an unknown option like any other, skipped with its
// value word, and a lone --version after other words still wants its value.
TEST(Version, AmongOtherWordsIsAnUnknownOption) {
    ScratchDir dir;
    const KitResult skipped = dir.varno({"--version", "1", "-c", "9"});
    EXPECT_EQ(skipped.exit_code, 1);
    EXPECT_EQ(skipped.out, "[ERROR]: Bad DE technique.\n");
    const KitResult last = dir.varno({"-c", "1", "--version"});
    EXPECT_EQ(last.exit_code, 1);
    EXPECT_EQ(last.out, "[ERROR]: Option --version needs a value.\n");
}

}  // namespace
}  // namespace varno
