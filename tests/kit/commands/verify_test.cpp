// A study's provenance and a reviewer's verify, on one real campaign (two
// techniques on P-n16-k8 and on a copy of it whose shared-route file is made
// from its NAME.sol): provenance.json in the folder, written once; the
// report's section, block and comment (and every other byte of a folder
// without one as it was); verify finding the same files, naming the job and
// the file that was edited, refusing inputs that changed, skipping a job with
// a time budget, and drawing a sample again from its seed.

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <vector>

#include "common/digest.h"
#include "kit/campaign_run.h"
#include "kit/kit_run.h"
#include "support/text.h"

namespace varno::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using json = nlohmann::json;

const fs::path artefacts = fs::path(VARNO_KIT_BINARY).parent_path() / "test-artefacts";

// The campaign, made once per build of varno (every test runs in a process
// of its own); the tests work on copies of it. Its inputs stay where they
// were made, since the jobs' commands name them.
fs::path shared_campaign() {
    fs::create_directories(artefacts);
    const int lock = ::open((artefacts / "verify-campaign.lock").c_str(), O_CREAT | O_RDWR, 0644);
    ::flock(lock, LOCK_EX);
    const fs::path dir = artefacts / "verify-campaign";
    const std::string version = ScratchDir().varno({"--version"}).out;
    if (!fs::exists(dir / "made") || read_file(dir / "made") != version) {
        fs::remove_all(dir);
        const std::string sample = read_file(data_path("P-n16-k8.vrp"));
        const std::string p16 = add_instance(dir / "in", "P-n16-k8", sample, "P-n16-k8", true, false);
        const std::string s16 = add_instance(dir / "in", "S-n16-k8", sample, "P-n16-k8", false, true);
        ScratchDir scratch;
        const KitResult made = scratch.kit({"campaign", "--dir", (dir / "study").string(), "--jobs", "2",
                                            "--techniques", "1,2", p16, s16, "--", "-U", "1", "-I", "4"});
        if (made.exit_code == 0) write_file(dir / "made", version);
    }
    ::flock(lock, LOCK_UN);
    ::close(lock);
    return dir;
}

class StudyCopy : public ::testing::Test {
protected:
    void SetUp() override {
        source = shared_campaign();
        ASSERT_TRUE(fs::exists(source / "made")) << "the campaign could not be made";
        study = scratch.path() / "study";
        fs::copy(source / "study", study, fs::copy_options::recursive);
    }

    std::string input(const std::string& name) const { return (source / "in" / name).string(); }

    ScratchDir scratch;
    fs::path source;
    fs::path study;
};

// The lines of a verify that name a job, in order.
std::vector<std::string> job_lines(const std::string& out) {
    std::vector<std::string> lines;
    for (const std::string& line : lines_of(out))
        if (std::regex_search(line, std::regex("^[PS]-n16-k8-c[12]: "))) lines.push_back(line);
    return lines;
}

TEST_F(StudyCopy, ProvenanceNamesTheProgramTheHostTheOptionsAndEveryInputOnce) {
    const json p = json::parse(read_file(study / "provenance.json"));
    std::string version = scratch.varno({"--version"}).out;
    version.pop_back();
    EXPECT_EQ(p["varno"]["path"], fs::path(VARNO_BINARY).lexically_normal().string());
    EXPECT_EQ(p["varno"]["version"], version);
    EXPECT_THAT(p["varno_kit"].get<std::string>(), ::testing::StartsWith("varno-kit "));
    EXPECT_EQ(p["host"]["architecture"], lines_of(version).back().substr(std::string("architecture: ").size()));
    EXPECT_THAT(p["host"]["libc"].get<std::string>(), ::testing::StartsWith("glibc "));
    EXPECT_EQ(p["varno_options"], json({"-A", "1", "-j", "1", "-U", "1", "-I", "4"}));
    EXPECT_EQ(p["techniques"], json({1, 2}));
    // Each instance and shared-route source once, with the checksum sha256sum prints.
    json inputs = json::array();
    for (const auto& [role, name] : std::vector<std::pair<std::string, std::string>>{
             {"instance", "P-n16-k8.vrp"},
             {"shared routes", "P-n16-k8_Gurobi.txt"},
             {"instance", "S-n16-k8.vrp"},
             {"shared routes", "S-n16-k8.sol"}})
        inputs.push_back({{"role", role}, {"path", input(name)}, {"sha256", hex(sha256(read_file(input(name))))}});
    EXPECT_EQ(p["inputs"], inputs);

    // Written once: the campaign that goes on with the study leaves it be.
    const std::string before = read_file(study / "provenance.json");
    const KitResult again = scratch.kit({"campaign", "--dir", study.string(), "--techniques", "1,2",
                                         input("P-n16-k8.vrp"), input("S-n16-k8.vrp"), "--", "-U", "1", "-I", "4",
                                         "-S", "2"});
    EXPECT_EQ(again.exit_code, 0) << again.err;
    EXPECT_EQ(read_file(study / "provenance.json"), before);
}

// A later campaign that adds an instance adds its inputs to the record,
// after the first campaign's, which stay as they were; verify checks them.
TEST_F(StudyCopy, ALaterCampaignAddsTheInputsOfItsNewInstances) {
    const json first = json::parse(read_file(study / "provenance.json"));
    const fs::path more = scratch.path() / "more";
    const std::string t16 =
        add_instance(more, "T-n16-k8", read_file(data_path("P-n16-k8.vrp")), "P-n16-k8", true, false);
    const KitResult again = scratch.kit({"campaign", "--dir", study.string(), "--jobs", "2", "--techniques", "1,2",
                                         input("P-n16-k8.vrp"), input("S-n16-k8.vrp"), t16, "--", "-U", "1", "-I",
                                         "4"});
    ASSERT_EQ(again.exit_code, 0) << again.out << again.err;
    const json p = json::parse(read_file(study / "provenance.json"));
    json expected = first;
    for (const auto& [role, name] : std::vector<std::pair<std::string, std::string>>{
             {"instance", "T-n16-k8.vrp"}, {"shared routes", "T-n16-k8_Gurobi.txt"}}) {
        const std::string path = (more / name).string();
        expected["inputs"].push_back({{"role", role}, {"path", path}, {"sha256", hex(sha256(read_file(path)))}});
    }
    EXPECT_EQ(p, expected);

    write_file(more / "T-n16-k8_Gurobi.txt", read_file(more / "T-n16-k8_Gurobi.txt") + "\n");
    const KitResult checked = scratch.kit({"verify", study.string()});
    EXPECT_EQ(checked.exit_code, 1);
    EXPECT_THAT(checked.out, HasSubstr("input " + (more / "T-n16-k8_Gurobi.txt").string() + ": SHA-256 "));
}

// A job that made its shared-route file from NAME.sol ran that made file: a
// NAME.opt proved of it is of the job's problem, one proved of other routes is not.
TEST_F(StudyCopy, AProvedValueIsOfTheSharedRouteFileAJobMadeFromNameSol) {
    const std::string made = hex(sha256(read_file(study / "jobs" / "S-n16-k8-c1" / "S-n16-k8_Gurobi.txt")));
    const std::string other = hex(sha256(read_file(data_path("A-n32-k5_Gurobi.txt"))));
    fs::copy_file(input("S-n16-k8.vrp"), study / "S-n16-k8.vrp");
    std::string jobs = read_file(study / "jobs.tsv");
    for (std::size_t at = jobs.find(input("S-n16-k8.vrp")); at != std::string::npos;
         at = jobs.find(input("S-n16-k8.vrp"), at))
        jobs.replace(at, input("S-n16-k8.vrp").size(), (study / "S-n16-k8.vrp").string());
    write_file(study / "jobs.tsv", jobs);
    for (const std::string& shared : {made, other}) {
        SCOPED_TRACE(shared == made ? "the made file" : "other routes");
        fs::remove(study / "S-n16-k8.opt");
        write_file(study / "S-n16-k8.opt",
                   "NAME : S-n16-k8\nSTATUS : optimal\nCOST : 449\nBOUND : 449\nVEHICLES : 8\nSHARED_SHA256 : " +
                       shared + "\n");
        const KitResult done = scratch.kit({"report", study.string()});
        ASSERT_EQ(done.exit_code, 0) << done.err;
        const bool used =
            read_file(study / "report.html").find("Proved optimum (varno-exact): 449") != std::string::npos;
        EXPECT_EQ(used, shared == made) << done.err;
        EXPECT_EQ(done.err.find("left out") != std::string::npos, shared != made) << done.err;
    }
}

TEST_F(StudyCopy, ReportShowsTheProvenanceAndKeepsEveryByteWithoutIt) {
    ASSERT_EQ(scratch.kit({"report", study.string()}).exit_code, 0);
    const json provenance = json::parse(read_file(study / "provenance.json"));
    const std::string stats = read_file(study / "stats.json");
    const std::string html = read_file(study / "report.html");
    const std::string tex = read_file(study / "results.tex");
    EXPECT_EQ(json::parse(stats)["provenance"], provenance);
    EXPECT_THAT(html, HasSubstr("<h2 id=\"provenance\">Provenance</h2>"));
    EXPECT_THAT(html, HasSubstr("<pre>" + provenance["varno"]["version"].get<std::string>() + "</pre>"));
    for (const json& input : provenance["inputs"]) {
        const std::string sum = input["sha256"];
        EXPECT_THAT(html, HasSubstr("<td>" + input["path"].get<std::string>() + "</td>"));
        EXPECT_THAT(html, HasSubstr(sum));
        EXPECT_THAT(tex, HasSubstr("% sha256 " + sum + "  " + input["path"].get<std::string>() + "\n"));
    }
    EXPECT_THAT(tex, HasSubstr("\n% " + lines_of(provenance["varno"]["version"])[1] + "\n"));

    // A folder of an older campaign: the report as it was, byte for byte
    // (the page apart, whose time of making changes).
    fs::remove(study / "provenance.json");
    ASSERT_EQ(scratch.kit({"report", study.string()}).exit_code, 0);
    nlohmann::ordered_json with = nlohmann::ordered_json::parse(stats);
    with.erase("provenance");
    EXPECT_EQ(read_file(study / "stats.json"), with.dump(2) + "\n");
    // The provenance: comment lines before the table as it was.
    const std::string table = read_file(study / "results.tex");
    ASSERT_GT(tex.size(), table.size());
    EXPECT_EQ(tex.substr(tex.size() - table.size()), table);
    const std::string block = tex.substr(0, tex.size() - table.size());
    EXPECT_THAT(block, ::testing::StartsWith("% Provenance of the study (provenance.json), written "));
    for (const std::string& line : lines_of(block)) EXPECT_THAT(line, ::testing::StartsWith("% "));
    EXPECT_THAT(read_file(study / "report.html"), ::testing::Not(HasSubstr("provenance")));
}

struct VerifyCase {
    const char* name;
    std::function<void(const fs::path& study)> change;
    int exit_code;
    std::vector<std::string> lines;  // the lines that name a job, in job order
    const char* also;                // more that verify prints
};

// A line of a run file, as varno wrote it, changed by hand.
void edit_run_file(const fs::path& study) {
    const fs::path file = study / "jobs" / "S-n16-k8-c2" / "S-n16-k8_solution.csv";
    std::vector<std::string> lines = lines_of(read_file(file));
    lines[2] += " ";
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    write_file(file, text);
}

// The provenance's first input recorded as path with the SHA-256 sha256.
void record_first_input(const fs::path& study, const std::string& path, const std::string& sha256) {
    json provenance = json::parse(read_file(study / "provenance.json"));
    provenance["inputs"][0]["path"] = path;
    provenance["inputs"][0]["sha256"] = sha256;
    write_file(study / "provenance.json", provenance.dump(2) + "\n");
}

// The first input's recorded SHA-256 kept, its path replaced by what make
// leaves in the study folder.
std::function<void(const fs::path&)> first_input_at(std::function<std::string(const fs::path&)> make) {
    return [make](const fs::path& study) {
        const json provenance = json::parse(read_file(study / "provenance.json"));
        record_first_input(study, make(study), provenance["inputs"][0]["sha256"].get<std::string>());
    };
}

class Verify : public StudyCopy, public ::testing::WithParamInterface<VerifyCase> {};

TEST_P(Verify, SaysOfEachJobWhetherItsRerunIsTheSame) {
    if (GetParam().change) GetParam().change(study);
    const KitResult run = scratch.kit({"verify", study.string()});
    EXPECT_EQ(run.exit_code, GetParam().exit_code) << run.out << run.err;
    const std::vector<std::string> lines = job_lines(run.out);
    ASSERT_EQ(lines.size(), GetParam().lines.size()) << run.out;
    for (std::size_t k = 0; k < lines.size(); ++k) EXPECT_THAT(lines[k], HasSubstr(GetParam().lines[k])) << run.out;
    EXPECT_THAT(run.out, HasSubstr(GetParam().also));
}

const std::vector<std::string> all_same = {"P-n16-k8-c1: same", "P-n16-k8-c2: same", "S-n16-k8-c1: same",
                                           "S-n16-k8-c2: same"};

INSTANTIATE_TEST_SUITE_P(
    Cases, Verify,
    ::testing::Values(
        VerifyCase{"Untouched", {}, 0, all_same, "Verified: 4 of 4 jobs the same, 0 differing, 0 skipped\n"},
        VerifyCase{"RunFileEdited",
                   edit_run_file,
                   1,
                   {"P-n16-k8-c1: same", "P-n16-k8-c2: same", "S-n16-k8-c1: same",
                    "S-n16-k8-c2: differs: S-n16-k8_solution.csv line 3: campaign '"},
                   "Not verified: 3 of 4 jobs the same, 1 differing"},
        VerifyCase{"OutputFileLost",
                   [](const fs::path& study) {
                       fs::remove(study / "jobs" / "P-n16-k8-c1" / "output" / "P-n16-k8_trace.csv");
                   },
                   1,
                   {"P-n16-k8-c1: differs: output/P-n16-k8_trace.csv: made by the rerun, not in the campaign",
                    "P-n16-k8-c2: same", "S-n16-k8-c1: same", "S-n16-k8-c2: same"},
                   "Not verified"},
        VerifyCase{"InputChanged",
                   [](const fs::path& study) {
                       std::string text = read_file(study / "provenance.json");
                       const std::size_t at = text.find("\"sha256\": \"") + 11;
                       text[at] = text[at] == '0' ? '1' : '0';
                       write_file(study / "provenance.json", text);
                   },
                   1,
                   {},
                   "P-n16-k8.vrp: SHA-256 "},
        // Only a regular file reached without a link is read: a FIFO or a
        // device would never end the read.
        VerifyCase{"InputIsAFifo",
                   first_input_at([](const fs::path& study) {
                       const fs::path fifo = study / "fifo";
                       EXPECT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
                       return fifo.string();
                   }),
                   1,
                   {},
                   "/fifo: not a regular file\nNot verified: inputs differ"},
        VerifyCase{"InputIsADevice", first_input_at([](const fs::path&) { return std::string("/dev/zero"); }), 1, {},
                   "input /dev/zero: not a regular file\nNot verified: inputs differ"},
        VerifyCase{"InputThroughALink",
                   first_input_at([](const fs::path& study) {
                       const json provenance = json::parse(read_file(study / "provenance.json"));
                       fs::create_symlink(provenance["inputs"][0]["path"].get<std::string>(), study / "link");
                       return (study / "link").string();
                   }),
                   1,
                   {},
                   "/link: not a regular file\nNot verified: inputs differ"},
        // No SHA-256 recorded: the file could not be read when the campaign
        // ran, so nothing says that what stands there now is the study's.
        VerifyCase{"InputUnreadableThenAndNow",
                   [](const fs::path& study) { record_first_input(study, (study / "gone.vrp").string(), ""); },
                   1,
                   {},
                   "/gone.vrp: cannot be read\nNot verified: inputs differ"},
        VerifyCase{"InputUnreadableThen",
                   [](const fs::path& study) {
                       const json provenance = json::parse(read_file(study / "provenance.json"));
                       record_first_input(study, provenance["inputs"][0]["path"].get<std::string>(), "");
                   },
                   1,
                   {},
                   ": no SHA-256 recorded (unreadable when the campaign ran)\nNot verified: inputs differ"},
        VerifyCase{"TimeBudget",
                   [](const fs::path& study) {
                       const fs::path command = study / "jobs" / "P-n16-k8-c2" / "command.txt";
                       write_file(command, read_file(command) + "-L\n2.5\n");
                   },
                   0,
                   {"P-n16-k8-c1: same", "P-n16-k8-c2: skipped: run with a time budget (-L 2.5)", "S-n16-k8-c1: same",
                    "S-n16-k8-c2: same"},
                   "Verified: 3 of 4 jobs the same, 0 differing, 1 skipped\n"},
        // Every job skipped: nothing was run again, so nothing is verified.
        VerifyCase{"EveryJobSkipped",
                   [](const fs::path& study) {
                       for (const char* job : {"P-n16-k8-c1", "P-n16-k8-c2", "S-n16-k8-c1", "S-n16-k8-c2"}) {
                           const fs::path command = study / "jobs" / job / "command.txt";
                           write_file(command, read_file(command) + "-L\n2.5\n");
                       }
                   },
                   1,
                   {"P-n16-k8-c1: skipped", "P-n16-k8-c2: skipped", "S-n16-k8-c1: skipped", "S-n16-k8-c2: skipped"},
                   "Not verified: no job could be run again (4 of 4 jobs skipped)\n"}),
    [](const ::testing::TestParamInfo<VerifyCase>& param) { return std::string(param.param.name); });

// A reviewer's copy of the data stands elsewhere: with --data the inputs are
// found there by name, checked against the recorded checksums, and the jobs
// (one with a shared-route file made from NAME.sol) run on them, the
// originals gone. An edited copy is refused before any job runs.
TEST(VerifyElsewhere, FindsTheInputsByNameChecksThemAndRunsOnThem) {
    ScratchDir scratch;
    const std::string sample = read_file(data_path("P-n16-k8.vrp"));
    const std::string p16 = add_instance(scratch / "made", "P-n16-k8", sample, "P-n16-k8", true, false);
    const std::string s16 = add_instance(scratch / "made", "S-n16-k8", sample, "P-n16-k8", false, true);
    const KitResult made = scratch.kit({"campaign", "--dir", "study", "--jobs", "2", "--techniques", "1", p16, s16,
                                        "--", "-U", "1", "-I", "3"});
    ASSERT_EQ(made.exit_code, 0) << made.out << made.err;
    fs::rename(scratch / "made", scratch / "copy");

    const KitResult lost = scratch.kit({"verify", "study"});
    EXPECT_EQ(lost.exit_code, 1);
    EXPECT_THAT(lost.out, HasSubstr("P-n16-k8.vrp: cannot be read"));

    const KitResult found = scratch.kit({"verify", "study", "--data", "copy"});
    EXPECT_EQ(found.exit_code, 0) << found.out << found.err;
    EXPECT_THAT(found.out, HasSubstr("inputs: 4 files, each as recorded, in copy\n"));
    EXPECT_EQ(job_lines(found.out), (std::vector<std::string>{"P-n16-k8-c1: same", "S-n16-k8-c1: same"}));

    write_file(scratch / "copy" / "S-n16-k8.sol", read_file(scratch / "copy" / "S-n16-k8.sol") + "\n");
    const KitResult edited = scratch.kit({"verify", "study", "--data", "copy"});
    EXPECT_EQ(edited.exit_code, 1);
    EXPECT_THAT(edited.out, HasSubstr("/copy/S-n16-k8.sol: SHA-256 "));
    EXPECT_THAT(edited.out, HasSubstr("Not verified: inputs differ"));
    EXPECT_TRUE(job_lines(edited.out).empty()) << edited.out;
}

// An error in a job's files ends verify with its message, and the scratch
// folder goes with it unless --keep asks to keep it.
TEST_F(StudyCopy, AnErrorLeavesNoScratchFolderUnlessKept) {
    // A line no reader takes, in the last job's command: the first jobs ran again by then.
    write_file(study / "jobs" / "S-n16-k8-c2" / "command.txt",
               std::string((std::size_t{1} << 24) + (1 << 17), 'x') + "\n");
    for (const bool keep : {false, true}) {
        SCOPED_TRACE(keep ? "--keep" : "no --keep");
        const fs::path tmp = scratch.path() / (keep ? "kept" : "tmp");
        fs::create_directories(tmp);
        std::vector<std::string> args = {"TMPDIR=" + tmp.string(), VARNO_KIT_BINARY, "verify", study.string()};
        if (keep) args.push_back("--keep");
        const KitResult run = scratch.run("env", args);
        EXPECT_EQ(run.exit_code, 1) << run.out << run.err;
        EXPECT_THAT(run.err, HasSubstr("S-n16-k8-c2/command.txt:1: a line longer than"));
        EXPECT_THAT(job_lines(run.out),
                    ::testing::ElementsAre("P-n16-k8-c1: same", "P-n16-k8-c2: same", "S-n16-k8-c1: same"));
        std::vector<fs::path> left;
        for (const fs::directory_entry& entry : fs::directory_iterator(tmp)) left.push_back(entry.path());
        if (!keep) {
            EXPECT_TRUE(left.empty()) << left.front();
            continue;
        }
        ASSERT_EQ(left.size(), 1u);
        EXPECT_THAT(run.out, HasSubstr("the reruns are in " + left.front().string() + "\n"));
        EXPECT_TRUE(fs::is_directory(left.front() / "P-n16-k8-c1"));
    }
}

TEST_F(StudyCopy, SampleIsDrawnAgainFromItsSeed) {
    const KitResult first = scratch.kit({"verify", study.string(), "--sample", "2"});
    EXPECT_EQ(first.exit_code, 0) << first.out << first.err;
    std::smatch seed;
    const std::string out = first.out;
    ASSERT_TRUE(std::regex_search(out, seed, std::regex("sample: 2 of 4 jobs, seed ([0-9]+) \\(--seed \\1 draws")))
        << out;
    const std::vector<std::string> chosen = job_lines(first.out);
    EXPECT_EQ(chosen.size(), 2u);
    for (int k = 0; k < 2; ++k) {
        const KitResult again = scratch.kit({"verify", study.string(), "--sample", "2", "--seed", seed[1].str()});
        EXPECT_EQ(job_lines(again.out), chosen) << again.out;
    }
}

}  // namespace
}  // namespace varno::testing
