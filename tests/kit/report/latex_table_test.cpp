// results.tex compiles with pdflatex whatever the instances are named: TeX's
// special characters, and letters pdflatex's fonts do not have.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kit/report/latex_table.h"
#include "kit/report/report_tools.h"

namespace varno {
namespace {

namespace fs = std::filesystem;

// Builds study figures by hand, renders them with kit::latex_table, checks two rows as text and
// compiles the table inside a minimal article. Each instance gets one technique with a single
// value, so its mean, minimum, maximum and median all equal that cost.
results::InstanceStats instance(const std::string& name, double cost) {
    results::InstanceStats stats;
    stats.instance = name;
    stats.best_known = 100;
    results::TechniqueStats technique;
    technique.technique = 1;
    technique.values = {cost};
    technique.mean = technique.min = technique.max = technique.median = cost;
    stats.techniques = {technique};
    return stats;
}

TEST(LatexTable, CompilesWithPdflatexForAnyInstanceName) {
    REQUIRE_TOOL("pdflatex --version", "texlive-latex-recommended");
    // The last name holds a byte that is not UTF-8; its literal is split because b would continue
    // the hex escape.
    const std::vector<std::string> names = {"X-n101-k25", "a_b&c%$#{}~^\\", "\xE4\xB8\xAD\xE6\x96\x87-n16",
                                            "Caf\xC3\xA9", "bad\xFF" "byte"};
    results::StudyStats stats;
    for (const std::string& name : names) stats.instances.push_back(instance(name, 120));
    stats.comparison.friedman.why_not = "needs two techniques or more";
    const std::string tex = kit::latex_table(stats, {1});
    // An ASCII name is written as it always was.
    EXPECT_NE(tex.find("\nX-n101-k25 & 100 & "), std::string::npos) << tex;
    // E4 B8 AD decodes to U+4E2D, so three bytes become one macro call, while the ASCII tail stays
    // as it is.
    EXPECT_NE(tex.find("\\varnocodepoint{4E2D}\\varnocodepoint{6587}-n16 & "), std::string::npos) << tex;

    testing::TemporaryFolder folder("varno_latex_");
    testing::write_file(folder / "results.tex", tex);
    // Only booktabs is loaded, so results.tex must itself define \varnocodepoint.
    testing::write_file(folder / "paper.tex",
                        "\\documentclass{article}\n\\usepackage{booktabs}\n\\begin{document}\n\\input{results.tex}\n"
                        "\\end{document}\n");
    int code = -1;
    // Running inside the folder lets \input find the table; the options and the empty input turn
    // an error into an exit code instead of a prompt.
    const std::string log = testing::shell_output("cd " + testing::shell_quoted(folder.path().string()) +
                                                      " && pdflatex -interaction=nonstopmode -halt-on-error paper.tex "
                                                      "< /dev/null 2>&1",
                                                  &code);
    EXPECT_EQ(code, 0) << tex << log;
    // pdflatex can exit with 0 without writing a PDF when there are no pages.
    EXPECT_TRUE(fs::exists(folder / "paper.pdf"));
}

}  // namespace
}  // namespace varno
