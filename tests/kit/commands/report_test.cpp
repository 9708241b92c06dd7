// varno-kit report on a real campaign (three techniques on two instances,
// budgets of a second): runs.csv and stats.json against scipy, the page in a
// real headless Chromium (it renders, fetches nothing, reports no error; the
// screenshot is kept in the build folder's test-artefacts/), results.tex
// through pdflatex, and bad input that ends with one message and leaves
// every file as it was.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "kit/kit_run.h"
#include "kit/report/html_page.h"
#include "kit/report/report_tools.h"
#include "results/campaign/provenance.h"
#include "results/records/solution_runs.h"
#include "results/study/study.h"
#include "results/study/study_stats.h"
#include "support/text.h"

namespace varno::testing {
namespace {

namespace fs = std::filesystem;

const fs::path artefacts = fs::path(VARNO_KIT_BINARY).parent_path() / "test-artefacts";

// The campaign, made once per build folder: every test of this program runs
// in a process of its own, and a campaign costs seconds (more under the
// sanitizers). The lock keeps two tests run side by side from making it twice.
fs::path shared_campaign() {
    fs::create_directories(artefacts);
    const int lock = ::open((artefacts / "report-campaign.lock").c_str(), O_CREAT | O_RDWR, 0644);
    ::flock(lock, LOCK_EX);
    const fs::path dir = artefacts / "report-campaign";
    if (!fs::exists(dir / "made")) {
        fs::remove_all(dir);
        ScratchDir scratch;
        const KitResult made =
            scratch.kit({"campaign", "--dir", dir.string(), "--jobs", "2", "--techniques", "1,2,3",
                         data_path("P-n16-k8.vrp"), data_path("A-n32-k5.vrp"), "--", "-U", "1", "-I", "4"});
        if (made.exit_code == 0) write_file(dir / "made", "");
    }
    ::flock(lock, LOCK_UN);
    ::close(lock);
    return dir;
}

// What -A 1 writes, for a campaign of a varno without it: each run's trace
// from its temperature levels in NAME_output_file.csv (the first level's
// best as the initial row, each lower best as an improvement, the run file's
// best and time as its end row), the first run's initial row infeasible.
void add_traces(const fs::path& campaign) {
    for (const fs::directory_entry& job : fs::directory_iterator(campaign / "jobs")) {
        if (!job.is_directory()) continue;
        for (const fs::directory_entry& file : fs::directory_iterator(job.path() / "output")) {
            const std::string name = file.path().filename().string();
            const std::size_t at = name.rfind("_output_file.csv");
            if (at == std::string::npos) continue;
            const fs::path trace = job.path() / "output" / (name.substr(0, at) + "_trace.csv");
            if (fs::exists(trace)) continue;
            const std::vector<results::SolutionRun> runs =
                results::read_solution_runs((job.path() / (name.substr(0, at) + "_solution.csv")).string());
            std::string text = "run,generation,seconds,cost,feasible,event\n";
            int run = 0;
            long long best = 0;
            double last = 0;
            const auto end_run = [&] {
                const results::SolutionRun& r = runs[static_cast<std::size_t>(run - 1)];
                char row[128];
                std::snprintf(row, sizeof row, "%d,%lld,%.3f,%lld,1,end\n", run, r.generations,
                              std::max(last, std::stod(r.seconds)), r.cost);
                text += row;
            };
            for (const std::string& line : lines_of(read_file(file.path()))) {
                if (line.rfind("filename:", 0) == 0) {
                    if (run > 0) end_run();
                    ++run;
                    best = 0;
                    continue;
                }
                const std::size_t cost_at = line.find("best_solution=");
                if (cost_at == std::string::npos) continue;
                const long long level_best =
                    std::max(std::stoll(line.substr(cost_at + 14)), runs[static_cast<std::size_t>(run - 1)].cost);
                last = std::stod(line.substr(line.find("time=") + 5));
                if (best != 0 && level_best >= best) continue;
                char row[128];
                std::snprintf(row, sizeof row, "%d,%d,%.3f,%lld,%d,%s\n", run, best == 0 ? 1 : 2, last, level_best,
                              best == 0 && run == 1 ? 0 : 1, best == 0 ? "initial" : "improved");
                text += row;
                best = level_best;
            }
            end_run();
            write_file(trace, text);
        }
    }
}

// The instances' files (instance, shared routes, best-known solution, proved
// value) copied into inputs, and the job list pointed at the copies.
void move_inputs(const fs::path& campaign, const fs::path& inputs) {
    fs::create_directories(inputs);
    std::string jobs = read_file(campaign / "jobs.tsv");
    for (const std::string name : {"P-n16-k8", "A-n32-k5"})
        for (const std::string ending : {".vrp", "_Gurobi.txt", ".sol", ".opt"}) {
            const std::string from = data_path(name + ending);
            const std::string to = (inputs / (name + ending)).string();
            fs::copy_file(from, to);
            for (std::size_t at = jobs.find(from); at != std::string::npos; at = jobs.find(from, at))
                jobs.replace(at, from.size(), to);
        }
    write_file(campaign / "jobs.tsv", jobs);
}

std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// A copy of the campaign in a scratch folder, to report on or to break.
class ReportTest : public ::testing::Test {
protected:
    void SetUp() override {
        const fs::path source = shared_campaign();
        ASSERT_TRUE(fs::exists(source / "made")) << "the campaign could not be made";
        study = scratch.path() / "study";
        fs::copy(source, study, fs::copy_options::recursive);
        fs::remove(study / "made");
        add_traces(study);
    }

    KitResult report(const std::vector<std::string>& more = {}) const {
        std::vector<std::string> args = {"report", study.string()};
        args.insert(args.end(), more.begin(), more.end());
        return scratch.kit(args);
    }

    std::string scipy_differences(int& code) const {
        return shell_output(system_python + " " + source_path("tests/kit/report/check_stats.py") + " " +
                                shell_quoted(study.string()) + " 2>&1",
                            &code);
    }

    ScratchDir scratch;
    fs::path study;
};

TEST_F(ReportTest, RunsAndStatisticsAgreeWithScipy) {
    REQUIRE_TOOL(system_python + " -c 'import scipy.stats'", "python3-scipy");
    const KitResult done = report({"--alpha", "0.1"});
    ASSERT_EQ(done.exit_code, 0) << done.err;
    EXPECT_NE(done.out.find("6 of 6 jobs finished"), std::string::npos) << done.out;
    const std::vector<std::string> rows = lines_of(read_file(study / "runs.csv"));
    ASSERT_EQ(rows.size(), 61u);
    EXPECT_EQ(rows[0], "instance,technique,run,cost,seconds,generations,feasible,primal_integral");
    EXPECT_EQ(rows[1].substr(0, 15), "P-n16-k8,1,1,45");
    EXPECT_EQ(rows[60].substr(0, 15), "A-n32-k5,3,10,7");
    for (const std::string& row : rows) EXPECT_NE(row.back(), ',') << "no primal integral: " << row;
    int code = -1;
    std::string differences = scipy_differences(code);
    EXPECT_EQ(code, 0) << differences;

    // One job not finished: the instance's tests cover the two techniques it
    // has, the comparison the one instance every technique finished, and the
    // job is named as not started.
    // A job without a trace: left out of the anytime part, and named.
    fs::remove_all(study / "jobs" / "A-n32-k5-c3");
    fs::remove(study / "jobs" / "P-n16-k8-c2" / "output" / "P-n16-k8_trace.csv");
    const KitResult partial = report();
    ASSERT_EQ(partial.exit_code, 0) << partial.err;
    EXPECT_NE(partial.out.find("A-n32-k5-c3: not started"), std::string::npos) << partial.out;
    differences = scipy_differences(code);
    EXPECT_EQ(code, 0) << differences;
    const std::string json = read_file(study / "stats.json");
    EXPECT_NE(json.find("\"state\": \"not started\""), std::string::npos);
    EXPECT_NE(json.find("\"jobs_without_trace\": [\n      \"P-n16-k8-c2\"\n    ]"), std::string::npos) << json;
    const std::vector<std::string> partial_rows = lines_of(read_file(study / "runs.csv"));
    ASSERT_EQ(partial_rows.size(), 51u);
    EXPECT_EQ(partial_rows[11].substr(0, 11), "P-n16-k8,2,");
    EXPECT_EQ(partial_rows[11].back(), ',');
    const std::string page = read_file(study / "report.html");
    EXPECT_NE(page.find("A-n32-k5-c3: not started"), std::string::npos);
    EXPECT_NE(page.find("<ul id=\"untraced\">\n<li>P-n16-k8-c2</li>\n</ul>"), std::string::npos);
}

// The optima varno-exact proved beside the sample instances (data/NAME.opt):
// the gaps of every technique to them, the runs that reached them, and the
// optimum as the anytime part's R.
TEST_F(ReportTest, StatesTheProvedOptimaBesideTheInstances) {
    const KitResult done = report();
    ASSERT_EQ(done.exit_code, 0) << done.err;
    const std::string json = read_file(study / "stats.json");
    for (const char* proved : {R"("proved": {
        "optimal": true,
        "bound": 450.0,
        "cost": 450
      })",
                               R"("proved": {
        "optimal": true,
        "bound": 757.0,
        "cost": 757
      })"})
        EXPECT_NE(json.find(proved), std::string::npos) << json;
    EXPECT_NE(json.find("\"runs_at_optimum\": "), std::string::npos) << json;
    EXPECT_NE(json.find("\"reference\": 757.0"), std::string::npos) << json;
    const std::string page = read_file(study / "report.html");
    EXPECT_NE(page.find("<p>Proved optimum (varno-exact): 757</p>"), std::string::npos);
    EXPECT_NE(page.find("<th>runs at the optimum</th>"), std::string::npos);
    EXPECT_NE(page.find("<i>R</i> = 757 (the proved optimum)"), std::string::npos);
}

// A NAME.opt that says what it was proved of speaks of a job only when the
// job ran that very problem: A-n32-k5 with other residuals or another fleet
// has another optimum, and 757 would be no reference for it.
TEST_F(ReportTest, UsesAProvedValueOnlyForTheProblemItWasProvedOf) {
    const std::string vrp = results::file_sha256(data_path("A-n32-k5.vrp"));
    const std::string shared = results::file_sha256(data_path("A-n32-k5_Gurobi.txt"));
    const std::string other = results::file_sha256(data_path("P-n16-k8_Gurobi.txt"));
    struct Case {
        std::string name, identity, why;  // why: empty when the value is used
    };
    const std::vector<Case> cases = {
        {"same problem", "VEHICLES : 5\nINSTANCE_SHA256 : " + vrp + "\nSHARED_SHA256 : " + shared + "\n", ""},
        {"fleet alone", "VEHICLES : 5\n", ""},
        {"other shared routes", "VEHICLES : 5\nINSTANCE_SHA256 : " + vrp + "\nSHARED_SHA256 : " + other + "\n",
         "its shared-route file is not job A-n32-k5-c1's"},
        {"no shared routes", "INSTANCE_SHA256 : " + vrp + "\nSHARED_SHA256 : none\n",
         "its shared-route file is not job A-n32-k5-c1's"},
        {"other instance", "VEHICLES : 5\nINSTANCE_SHA256 : " + other + "\nSHARED_SHA256 : " + shared + "\n",
         "its instance file is not job A-n32-k5-c1's"},
        {"other fleet", "VEHICLES : 6\nINSTANCE_SHA256 : " + vrp + "\nSHARED_SHA256 : " + shared + "\n",
         "its fleet of 6 vehicles is not job A-n32-k5-c1's 5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path s = scratch.path() / c.name;
        fs::copy(study, s, fs::copy_options::recursive);
        fs::copy_file(data_path("A-n32-k5.vrp"), s / "A-n32-k5.vrp");
        // A bound no run reaches: a value of another problem that the runs alone would not give away.
        write_file(s / "A-n32-k5.opt", "NAME : A-n32-k5\nSTATUS : optimal\nCOST : 700\nBOUND : 700\n" + c.identity);
        std::string jobs = read_file(s / "jobs.tsv");
        const std::string from = data_path("A-n32-k5.vrp");
        for (std::size_t at = jobs.find(from); at != std::string::npos; at = jobs.find(from, at))
            jobs.replace(at, from.size(), (s / "A-n32-k5.vrp").string());
        write_file(s / "jobs.tsv", jobs);
        const KitResult done = scratch.kit({"report", s.string()});
        ASSERT_EQ(done.exit_code, 0) << done.err;
        const std::string page = read_file(s / "report.html");
        const std::string json = read_file(s / "stats.json");
        if (c.why.empty()) {
            EXPECT_NE(page.find("<p>Proved optimum (varno-exact): 700</p>"), std::string::npos);
            EXPECT_NE(json.find("\"bound\": 700.0"), std::string::npos);
            EXPECT_EQ(done.err.find("left out"), std::string::npos) << done.err;
            continue;
        }
        EXPECT_EQ(page.find("Proved optimum (varno-exact): 700"), std::string::npos);
        EXPECT_EQ(json.find("\"bound\": 700.0"), std::string::npos);
        EXPECT_EQ(json.find("\"reference\": 700.0"), std::string::npos);
        const std::string line =
            "varno-kit: " + (s / "A-n32-k5.opt").string() + ": left out, it was proved of another problem: " + c.why;
        EXPECT_NE(done.err.find(line), std::string::npos) << done.err;
        EXPECT_NE(page.find("Proved value " + (s / "A-n32-k5.opt").string() + ": left out"), std::string::npos);
    }
}

TEST_F(ReportTest, PageRendersInChromiumWithoutFetchingAnything) {
    REQUIRE_TOOL("/usr/bin/chromium --version", "chromium");
    REQUIRE_TOOL(system_python + " -c 'import json'", "python3");
    ASSERT_EQ(report().exit_code, 0);
    const fs::path page = study / "report.html";
    const std::string html = read_file(page);
    // Self-contained: nothing the page could load, from the network or beside it.
    for (const char* outside : {"src=", "url(", "<script", "<link", "@import", "href=\"http", "href=\"file"})
        EXPECT_EQ(html.find(outside), std::string::npos) << outside;

    // Every name resolves to nothing, so that a fetch fails rather than
    // leaves the machine; the net log shows any the page tried.
    const std::string chromium =
        "/usr/bin/chromium --headless --no-sandbox --disable-gpu --no-first-run "
        "--host-resolver-rules='MAP * ~NOTFOUND' --enable-logging=stderr --v=0 "
        "--window-size=1200,2400 --user-data-dir=" +
        shell_quoted((scratch.path() / "profile").string()) + " ";
    const std::string url = "file://" + page.string();
    const fs::path net_log = scratch.path() / "net-log.json";
    const fs::path screenshot = artefacts / "report.png";
    int code = -1;
    const std::string dom = shell_output(
        chromium + "--dump-dom " + shell_quoted(url) + " 2> " + shell_quoted((scratch.path() / "dom.err").string()),
        &code);
    ASSERT_EQ(code, 0);
    shell_output(chromium + "--log-net-log=" + shell_quoted(net_log.string()) +
                     " --screenshot=" + shell_quoted(screenshot.string()) + " " + shell_quoted(url) + " 2> " +
                     shell_quoted((scratch.path() / "shot.err").string()),
                 &code);
    ASSERT_EQ(code, 0);

    // The DOM as the browser built it: both instances, their figures, the
    // table of contents, the critical-difference diagram.
    const auto count = [&](const std::string& needle) {
        std::size_t n = 0;
        for (std::size_t at = dom.find(needle); at != std::string::npos; at = dom.find(needle, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(count("<section class=\"instance\""), 2u);
    EXPECT_EQ(count("<a href=\"#instance-"), 2u);
    // Per instance a box plot, an anytime chart, a map and a convergence
    // chart; the two critical-difference diagrams, the ECDF and the profile.
    EXPECT_EQ(count("<svg"), 12u);
    for (const char* id : {"critical-difference", "critical-difference-pi", "ecdf", "performance-profile", "anytime"})
        EXPECT_NE(dom.find("id=\"" + std::string(id) + "\""), std::string::npos) << id;
    // One median and one quartile band per technique on each instance's anytime chart.
    EXPECT_EQ(count("class=\"band\""), 6u);
    EXPECT_EQ(count("class=\"median\""), 6u);
    EXPECT_EQ(count("class=\"ecdf\""), 3u);
    EXPECT_EQ(count("class=\"profile\""), 3u);
    EXPECT_NE(dom.find("Every finished job has a trace."), std::string::npos);
    EXPECT_EQ(count("class=\"box\""), 6u);
    for (const char* err : {"dom.err", "shot.err"}) {
        const std::string log = read_file(scratch.path() / err);
        EXPECT_EQ(log.find("CONSOLE"), std::string::npos) << log;
        EXPECT_EQ(log.find("Uncaught"), std::string::npos) << log;
    }
    const std::string script = system_python + " " + source_path("tests/kit/report/page_checks.py");
    EXPECT_EQ(shell_output(script + " netlog " + shell_quoted(net_log.string())), "");
    // Not blank: ink on a good share of the picture, in many colours.
    const std::vector<std::string> ink = split(shell_output(script + " ink " + shell_quoted(screenshot.string())), " ");
    ASSERT_EQ(ink.size(), 2u);
    EXPECT_GT(std::stod(ink[0]), 0.02);
    EXPECT_GT(std::stoi(ink[1]), 50);
    fs::copy_file(page, artefacts / "report.html", fs::copy_options::overwrite_existing);
}

TEST_F(ReportTest, LatexTableCompiles) {
    REQUIRE_TOOL("pdflatex --version", "texlive-latex-recommended");
    ASSERT_EQ(report().exit_code, 0);
    const std::string tex = read_file(study / "results.tex");
    EXPECT_NE(tex.find("\\toprule"), std::string::npos);
    EXPECT_NE(tex.find("P-n16-k8 & 450 & \\textbf{450} & \\textbf{450.0}"), std::string::npos) << tex;
    EXPECT_NE(tex.find("Friedman test over 2 instances"), std::string::npos) << tex;
    // The mean primal integrals (their values follow the machine's speed):
    // a row per instance, the lowest of each in bold.
    const std::size_t pi_table = tex.find("Instance & PI 1 & PI 2 & PI 3 \\\\\n\\midrule\n");
    ASSERT_NE(pi_table, std::string::npos) << tex;
    const std::vector<std::string> pi_rows = lines_of(tex.substr(pi_table));
    for (const std::size_t k : {2, 3}) {
        EXPECT_EQ(pi_rows[k].substr(0, 11), k == 2 ? "P-n16-k8 & " : "A-n32-k5 & ");
        EXPECT_NE(pi_rows[k].find("\\textbf{"), std::string::npos) << pi_rows[k];
    }
    EXPECT_EQ(pi_rows[4], "\\bottomrule");
    EXPECT_NE(tex.find("Friedman test on the primal integral over 2 instances"), std::string::npos) << tex;
    write_file(study / "paper.tex",
               "\\documentclass{article}\n\\usepackage{booktabs}\n\\begin{document}\n\\input{results.tex}\n"
               "\\end{document}\n");
    int code = -1;
    const std::string log = shell_output(
        "cd " + shell_quoted(study.string()) + " && pdflatex -interaction=nonstopmode -halt-on-error paper.tex 2>&1",
        &code);
    EXPECT_EQ(code, 0) << log;
    EXPECT_TRUE(fs::exists(study / "paper.pdf"));
}

// The page is drawn from what the study read: with every file of the
// campaign and its instances gone, the same page, maps and charts included.
TEST_F(ReportTest, PageIsRenderedFromTheStudyAlone) {
    const fs::path inputs = scratch.path() / "inputs";
    move_inputs(study, inputs);
    const results::Study read = results::read_study(results::CampaignFolder{study.string()}, {}, results::StudyFigures::read);
    const results::StudyStats stats = results::study_stats(read, 0.05);
    const std::string page = kit::html_page(read, stats, "now");
    EXPECT_EQ(page.find("<p class=\"note\">No map"), std::string::npos);
    EXPECT_EQ(page.find("<p class=\"note\">No convergence chart"), std::string::npos);
    EXPECT_EQ(occurrences(page, "<g id=\"customers\""), 2u);
    EXPECT_EQ(occurrences(page, ": best cost per temperature level of each run</text>"), 2u);
    fs::remove_all(study);
    fs::remove_all(inputs);
    const std::string again = kit::html_page(read, stats, "now");
    const std::size_t from = static_cast<std::size_t>(
        std::mismatch(page.begin(), page.end(), again.begin(), again.end()).first - page.begin());
    EXPECT_TRUE(again == page) << "the page changed once the files were gone, from: " << again.substr(from, 200);
}

// A map or chart whose files cannot be read is a note on the page and a
// line on standard error once everything else has been read; a bad input
// besides is the one message, with no such line before it.
TEST_F(ReportTest, AFigureThatCannotBeReadIsANoteUnlessTheStudyIsRefused) {
    struct Case {
        std::string name;
        std::function<void(const fs::path& study)> spoil;
        std::string note;  // on the page
        std::string line;  // on standard error, beginning with
        // The line before it where the proved value is no longer of the
        // problem's files; empty where it still is.
        std::string proved = "";
    };
    const std::vector<Case> cases = {
        {"shared routes gone", [](const fs::path& s) { fs::remove(s / "inputs/A-n32-k5_Gurobi.txt"); },
         "<p class=\"note\">No map: ", "varno-kit: no map of A-n32-k5-c",
         "left out, job A-n32-k5-c1's shared-route file "},
        {"instance cut short",
         [](const fs::path& s) {
             const std::string text = read_file(s / "inputs/A-n32-k5.vrp");
             write_file(s / "inputs/A-n32-k5.vrp", text.substr(0, text.find("DEMAND_SECTION") + 40));
         },
         "<p class=\"note\">No map: ", "varno-kit: no map of A-n32-k5-c",
         "left out, it was proved of another problem: its instance file is not job A-n32-k5-c1's"},
        {"levels gone",
         [](const fs::path& s) {
             for (const char* technique : {"1", "2", "3"})
                 fs::remove(s / ("jobs/A-n32-k5-c" + std::string(technique)) / "output/A-n32-k5_output_file.csv");
         },
         "<p class=\"note\">No convergence chart: ", "varno-kit: no convergence chart of A-n32-k5-c"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path broken = scratch.path() / c.name;
        fs::copy(study, broken, fs::copy_options::recursive);
        move_inputs(broken, broken / "inputs");
        c.spoil(broken);
        const KitResult drawn = scratch.kit({"report", broken.string()});
        ASSERT_EQ(drawn.exit_code, 0) << drawn.err;
        std::vector<std::string> lines = lines_of(drawn.err);
        if (!c.proved.empty()) {
            ASSERT_FALSE(lines.empty());
            EXPECT_NE(lines[0].find(c.proved), std::string::npos) << drawn.err;
            lines.erase(lines.begin());
        }
        ASSERT_EQ(lines.size(), 1u) << drawn.err;
        EXPECT_EQ(lines[0].rfind(c.line, 0), 0u) << drawn.err;
        EXPECT_EQ(occurrences(read_file(broken / "report.html"), c.note), 1u);

        fs::remove(broken / "report.html");
        std::string runs = read_file(broken / "jobs/P-n16-k8-c1/P-n16-k8_solution.csv");
        write_file(broken / "jobs/P-n16-k8-c1/P-n16-k8_solution.csv", runs.erase(runs.rfind("Total_Time")));
        const KitResult refused = scratch.kit({"report", broken.string()});
        EXPECT_EQ(refused.exit_code, 1);
        EXPECT_EQ(lines_of(refused.err).size(), 1u) << refused.err;
        EXPECT_NE(refused.err.find("totals line cut short"), std::string::npos) << refused.err;
        EXPECT_FALSE(fs::exists(broken / "report.html"));
    }
}

struct BadInput {
    std::string name;
    std::function<void(const fs::path& study)> spoil;
    std::vector<std::string> message;  // what the message must name
};

TEST_F(ReportTest, BadInputEndsWithOneMessageAndLeavesEveryFileAsItWas) {
    ASSERT_EQ(report().exit_code, 0);
    const std::vector<std::string> outputs = {"runs.csv", "stats.json", "report.html", "results.tex"};
    const std::string job = "jobs/A-n32-k5-c2/";
    const std::vector<BadInput> cases = {
        {"run file cut short",
         [&](const fs::path& s) {
             std::string text = read_file(s / job / "A-n32-k5_solution.csv");
             text.erase(text.rfind("Total_Time"));
             write_file(s / job / "A-n32-k5_solution.csv", text);
         },
         {"A-n32-k5-c2/A-n32-k5_solution.csv", "totals line cut short"}},
        {"run file missing",
         [&](const fs::path& s) { fs::remove(s / job / "A-n32-k5_solution.csv"); },
         {"A-n32-k5-c2/A-n32-k5_solution.csv"}},
        {"summary line edited",
         [&](const fs::path& s) {
             const fs::path summary = s / job / "output/all_final_output.csv";
             std::vector<std::string> fields = split(read_file(summary), ",");
             fields[2] = "1.000000";  // the mean
             std::string text;
             for (std::size_t k = 0; k < fields.size(); ++k) text += (k ? "," : "") + fields[k];
             write_file(summary, text);
         },
         {"job A-n32-k5-c2", "A-n32-k5_solution.csv", "mean 1.000000 disagrees with the run file"}},
        {"trace ends at another cost",
         [&](const fs::path& s) {
             const fs::path trace = s / job / "output/A-n32-k5_trace.csv";
             std::string text = read_file(trace);
             const std::size_t end = text.find(",1,end\n");
             const std::size_t cost = text.rfind(',', end - 1);
             text.replace(cost + 1, end - cost - 1, "1");
             write_file(trace, text);
         },
         {"A-n32-k5-c2/output/A-n32-k5_trace.csv:", "job A-n32-k5-c2: run 1 ends at cost 1 where the run file has"}},
        {"trace cut short",
         [&](const fs::path& s) {
             const fs::path trace = s / job / "output/A-n32-k5_trace.csv";
             std::string text = read_file(trace);
             text.erase(text.rfind('\n', text.size() - 2) + 1);  // the last end row
             write_file(trace, text);
         },
         {"A-n32-k5_trace.csv:", "run 10 has no end row: the file is cut short"}},
        {"no finished job", [&](const fs::path& s) { fs::remove_all(s / "jobs"); }, {"no finished job"}},
        // A proved optimum that a feasible run beats is of another problem:
        // its gaps would be negative.
        {"proved value above a run",
         [&](const fs::path& s) {
             fs::copy_file(data_path("A-n32-k5.vrp"), s / "A-n32-k5.vrp");
             write_file(s / "A-n32-k5.opt", "NAME : A-n32-k5\nSTATUS : optimal\nCOST : 900\nBOUND : 900\n");
             std::string jobs = read_file(s / "jobs.tsv");
             const std::string from = data_path("A-n32-k5.vrp");
             for (std::size_t at = jobs.find(from); at != std::string::npos; at = jobs.find(from, at))
                 jobs.replace(at, from.size(), (s / "A-n32-k5.vrp").string());
             write_file(s / "jobs.tsv", jobs);
         },
         {"A-n32-k5.opt", "its bound 900 is above the cost", "proved of another problem"}},
    };
    for (const BadInput& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path broken = scratch.path() / c.name;
        fs::copy(study, broken, fs::copy_options::recursive);
        c.spoil(broken);
        std::map<std::string, std::string> before;
        for (const fs::directory_entry& entry : fs::directory_iterator(broken))
            if (entry.is_regular_file()) before[entry.path().filename()] = read_file(entry.path());
        const KitResult result = scratch.kit({"report", broken.string()});
        EXPECT_EQ(result.exit_code, 1);
        EXPECT_EQ(lines_of(result.err).size(), 1u) << result.err;
        for (const std::string& part : c.message) EXPECT_NE(result.err.find(part), std::string::npos) << result.err;
        std::map<std::string, std::string> after;
        for (const fs::directory_entry& entry : fs::directory_iterator(broken))
            if (entry.is_regular_file()) after[entry.path().filename()] = read_file(entry.path());
        EXPECT_EQ(after, before);
    }
    const KitResult missing = scratch.kit({"report", (scratch.path() / "no such study").string()});
    EXPECT_EQ(missing.exit_code, 1);
    EXPECT_NE(missing.err.find("no such study: no such campaign folder"), std::string::npos) << missing.err;
    EXPECT_FALSE(fs::exists(scratch.path() / "no such study"));
    EXPECT_EQ(scratch.kit({"report", study.string(), "--alpha", "1.5"}).exit_code, 2);
}

}  // namespace
}  // namespace varno::testing
