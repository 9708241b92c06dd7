// varno-kit campaign and table run for real through GNU parallel: the rows
// against direct varno invocations, resuming, interrupting, failing jobs,
// and a host reached through (a stand-in for) ssh.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>

#include <fcntl.h>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <functional>
#include <future>
#include <thread>

#include "kit/campaign_run.h"
#include "kit/report/report_tools.h"
#include "results/campaign/locks.h"
#include "results/records/summary_line.h"

// POSIX leaves this declaration to the program. start_in_own_group walks the array to hand the
// test's variables on to the campaign it spawns.
extern char** environ;

namespace varno {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using testing::KitResult;
using ::testing::Not;
using testing::ScratchDir;
using testing::with;

// Everything after "--" goes to varno itself. The direct invocations of the first test spell out
// the same -U 1 -I 3 by hand, so a change here needs the same change there, or the rows no longer
// match.
const std::vector<std::string> short_runs = {"--", "-U", "1", "-I", "3"};

// Builds the command line in the order options, instances, varno's own arguments. Since more goes
// in ahead of the instances it should hold options such as --jobs; short_runs comes last because
// its "--" ends varno-kit's part.
std::vector<std::string> campaign_args(const std::string& dir, std::vector<std::string> instances,
                                       const std::vector<std::string>& more = {}) {
    // --dir is relative in these tests, so the campaign's folder is made inside the scratch folder
    // that varno-kit runs in.
    std::vector<std::string> args = {"campaign", "--dir", dir};
    args.insert(args.end(), more.begin(), more.end());
    args.insert(args.end(), instances.begin(), instances.end());
    args.insert(args.end(), short_runs.begin(), short_runs.end());
    return args;
}

// The fields of a summary line after its label, the mean run time left out.
std::vector<std::string> fields_but_time(const std::string& line) {
    // The 5 is the length of "(SA),", so the first field is the best value. The line has to
    // contain that marker: without it npos + 5 wraps round to 4 and the cut falls inside the
    // label.
    std::vector<std::string> fields = testing::split(line.substr(line.find("(SA),") + 5), ",");
    // Fields 0, 1 and 2 are best, mean and worst, and field 3 is the mean run time, which differs
    // from run to run even where the solutions are equal. A line with fewer than four fields must
    // not get here.
    fields.erase(fields.begin() + 3);
    return fields;
}

// The three instances of the end-to-end runs: two with a shared-route file,
// one with only a CVRPLIB solution and no value in its COMMENT.
struct Inputs {
    // Paths of the instance files, as add_instance returns them and as the command line takes
    // them.
    std::string p16;
    std::string a32;
    std::string s16;
};

// The last two flags of add_instance ask for a shared-route file and for a solution, in that
// order. S-n16-k8 is the problem of P-n16-k8 under another name with the values taken out of its
// COMMENT, so the 450 expected as its best-known value cannot come from there.
Inputs lay_out_inputs(const ScratchDir& dir) {
    const fs::path folder = dir / testing::awkward_folder;
    return {
        testing::add_instance(folder, "P-n16-k8", testing::read_file(testing::data_path("P-n16-k8.vrp")), "P-n16-k8",
                              true, false),
        testing::add_instance(folder, "A-n32-k5", testing::read_file(testing::data_path("A-n32-k5.vrp")), "A-n32-k5",
                              true, true),
        testing::add_instance(folder, "S-n16-k8", testing::p16_without_comment_values(), "P-n16-k8", false, true),
    };
}

// Runs one campaign, then repeats each of its six jobs as a plain varno call in a scratch folder
// of its own and builds the expected CSV row from what that call wrote. This rests on varno giving
// the same solution for the same arguments; only the run times may differ.
TEST(Campaign, EveryRowIsWhatVarnoPrintsForTheSameArguments) {
    ScratchDir dir;
    const Inputs in = lay_out_inputs(dir);
    // The techniques are given as 3,1 while the rows are expected as 1 then 3, so the order of the
    // table cannot simply be that of the option. The space in "st udy" tests the quoting on the
    // way through parallel and the shell.
    const KitResult run =
        dir.kit(campaign_args("st udy", {in.p16, in.a32, in.s16}, {"--jobs", "2", "--techniques", "3,1"}));
    ASSERT_EQ(run.exit_code, 0) << run.err;
    // parallel may warn about its environment (no HOME, say); nothing of varno-kit's own.
    EXPECT_THAT(run.err, Not(HasSubstr("varno-kit")));
    // Three instances times two techniques make six jobs.
    EXPECT_THAT(run.out, HasSubstr("6 of 6 jobs finished"));

    // One header and six job rows, hence seven lines; rows[k + 1] below belongs to expected[k].
    const std::vector<std::string> rows = testing::lines_of(testing::read_file(dir / "st udy/results.csv"));
    ASSERT_EQ(rows.size(), 7u);
    EXPECT_EQ(rows[0],
              "instance,technique,best,mean,worst,bks,gap_percent,mean_run_seconds,feasible,transfer_customers,"
              "transfer_cars");
    // Listed in the order the rows must have: instances as on the command line, techniques
    // ascending within each. For S-n16-k8 the direct run gets the shared-route file of P-n16-k8,
    // while the campaign makes one from the solution, so equal rows also show that the file it
    // makes serves as well.
    const struct {
        std::string name, instance, shared, bks;
        int technique;
    } expected[] = {
        {"P-n16-k8", in.p16, testing::data_path("P-n16-k8_Gurobi.txt"), "450", 1},
        {"P-n16-k8", in.p16, testing::data_path("P-n16-k8_Gurobi.txt"), "450", 3},
        {"A-n32-k5", in.a32, testing::data_path("A-n32-k5_Gurobi.txt"), "784", 1},
        {"A-n32-k5", in.a32, testing::data_path("A-n32-k5_Gurobi.txt"), "784", 3},
        {"S-n16-k8", in.s16, testing::data_path("P-n16-k8_Gurobi.txt"), "450", 1},
        {"S-n16-k8", in.s16, testing::data_path("P-n16-k8_Gurobi.txt"), "450", 3},
    };
    for (std::size_t k = 0; k < 6; ++k) {
        const auto& e = expected[k];
        SCOPED_TRACE(e.name + " -c " + std::to_string(e.technique));
        // A fresh folder for each direct run keeps its output apart from that of the runs before
        // it and from the campaign's.
        ScratchDir direct_dir;
        const KitResult direct = direct_dir.varno(
            {"-c", std::to_string(e.technique), "-f", e.instance, "-F", e.shared, "-U", "1", "-I", "3"});
        ASSERT_EQ(direct.exit_code, 0);
        const std::string direct_line =
            testing::lines_of(testing::read_file(direct_dir / "output/all_final_output.csv")).back();
        const std::string job = "st udy/jobs/" + e.name + "-c" + std::to_string(e.technique);
        const std::string job_line = testing::read_file(dir / (job + "/output/all_final_output.csv"));
        // Takes the whole file less its final newline, not just its last line: a job that had
        // written a second summary line would give extra fields and fail here.
        EXPECT_EQ(fields_but_time(job_line.substr(0, job_line.size() - 1)), fields_but_time(direct_line));

        const std::vector<std::string> row = testing::split(rows[k + 1], ",");
        const std::vector<std::string> line = testing::split(direct_line.substr(direct_line.find("(SA),") + 5), ",");
        // The parsed form supplies the columns that line[0] to line[2] do not give: feasibility
        // and the two transfer counts.
        const results::SummaryLine parsed = results::parse_summary_line(direct_line, "direct", 1);
        char gap[32];
        // The gap is relative to the best-known value and negative when the run beats it: 757
        // against 784 gives 100 * (757 - 784) / 784 = -3.44.
        std::snprintf(gap, sizeof gap, "%.2f", 100.0 * (std::stod(line[0]) - std::stod(e.bks)) / std::stod(e.bks));
        // row[7] is compared with itself on purpose, as the direct run's time is not the job's;
        // the next check compares that column with the job's own output.
        EXPECT_EQ(row, (std::vector<std::string>{e.name, std::to_string(e.technique), line[0], line[1], line[2], e.bks,
                                                 gap, row[7], parsed.stated_feasible ? "yes" : "no",
                                                 std::to_string(parsed.solution.transfer_customers.size()),
                                                 std::to_string(*parsed.solution.transfer_cars)}));
        // Index 4 here, not 3 as in fields_but_time, because the label before "(SA)," is still on
        // the line and counts as field 0.
        EXPECT_EQ(row[7], testing::split(job_line, ",")[4]) << "the job's own mean run time";
    }
    // Transfers beat the classic best-known value of A-n32-k5 (784) here.
    EXPECT_THAT(rows[3], HasSubstr(",757,"));
    // rows[3] is A-n32-k5 with technique 1: the header is row 0 and the two rows of P-n16-k8 come
    // before it.
    EXPECT_THAT(rows[3], HasSubstr(",784,-3.44,"));

    const std::string md = testing::read_file(dir / "st udy/results.md");
    EXPECT_THAT(md, HasSubstr("| A-n32-k5 | 1 | 757 | 784 | -3.44 | [A-n32-k5.svg](maps/A-n32-k5.svg) |"));
    EXPECT_THAT(md, Not(HasSubstr("Failed jobs")));
    // There is one map for each instance, not for each job, so six jobs leave these three files.
    for (const char* name : {"P-n16-k8", "A-n32-k5", "S-n16-k8"}) {
        const fs::path map = dir / ("st udy/maps/" + std::string(name) + ".svg");
        std::string errors;
        EXPECT_TRUE(testing::well_formed_xml(map, &errors)) << name << ": " << errors;
    }
    // The instance with only a solution ran with a shared-route file made
    // from it, in its own folder.
    EXPECT_TRUE(fs::exists(dir / "st udy/jobs/S-n16-k8-c1/S-n16-k8_Gurobi.txt"));
    // P-n16-k8 has a shared-route file beside its instance, so none is made in its job folder.
    EXPECT_FALSE(fs::exists(dir / "st udy/jobs/P-n16-k8-c1/P-n16-k8_Gurobi.txt"));

    // table alone makes the same files again.
    const std::string csv = testing::read_file(dir / "st udy/results.csv");
    // Both files have to be gone first, or finding them afterwards would prove nothing. The CSV
    // must come back identical, run times included, so table has to take those from what the jobs
    // left behind.
    fs::remove(dir / "st udy/results.csv");
    fs::remove(dir / "st udy/results.md");
    const KitResult table = dir.kit({"table", "st udy"});
    EXPECT_EQ(table.exit_code, 0) << table.err;
    EXPECT_EQ(testing::read_file(dir / "st udy/results.csv"), csv);
    EXPECT_EQ(testing::read_file(dir / "st udy/results.md"), md);
}

// Runs the same command three times: from nothing, with everything finished, and with one job
// folder deleted. parallel's job log and the modification time of a console file show which jobs
// ran.
TEST(Campaign, RunsAgainOnlyWhatHasNotFinished) {
    ScratchDir dir;
    const Inputs in = lay_out_inputs(dir);
    const std::vector<std::string> args = campaign_args("c", {in.p16, in.s16}, {"--jobs", "2", "--techniques", "1,2"});
    ASSERT_EQ(dir.kit(args).exit_code, 0);
    const std::string csv = testing::read_file(dir / "c/results.csv");
    const std::vector<std::string> log = testing::job_log_entries(dir / "c");
    ASSERT_EQ(log.size(), 4u);
    // A job that runs again writes its console file again, so an unchanged time means that the job
    // was left alone.
    const auto console_time = [&](const std::string& job) {
        return testing::modified(dir / ("c/jobs/" + job + "/console.txt"));
    };
    const auto p16_c1 = console_time("P-n16-k8-c1");

    // The same command again: no job runs, no row changes.
    const KitResult again = dir.kit(args);
    EXPECT_EQ(again.exit_code, 0) << again.err;
    // An entry of parallel's log holds the start time, so even a repeated run of the same job
    // would change it.
    EXPECT_EQ(testing::job_log_entries(dir / "c"), log);
    EXPECT_EQ(testing::read_file(dir / "c/results.csv"), csv);
    EXPECT_EQ(console_time("P-n16-k8-c1"), p16_c1);

    // A deleted job folder: exactly that job runs again.
    fs::remove_all(dir / "c/jobs/S-n16-k8-c2");
    const KitResult after_delete = dir.kit(args);
    EXPECT_EQ(after_delete.exit_code, 0) << after_delete.err;
    const std::vector<std::string> log_after = testing::job_log_entries(dir / "c");
    // Still four entries, not five: the entry of the job that ran again takes the place of its old
    // one.
    ASSERT_EQ(log_after.size(), 4u);
    std::vector<std::string> old_entries = log;
    std::vector<std::string> rerun;
    // Collects the entries that were not in the log before. The start time in an entry makes the
    // job that ran again show up as new although its command is the same.
    for (const std::string& entry : log_after)
        if (std::find(old_entries.begin(), old_entries.end(), entry) == old_entries.end()) rerun.push_back(entry);
    ASSERT_EQ(rerun.size(), 1u);
    // The first field is the job's number in the whole campaign: with P-c1, P-c2, S-c1 and S-c2
    // the deleted job is the fourth. It keeps that number though it was the only one to run.
    EXPECT_EQ(rerun[0].substr(0, 2), "4\t");
    EXPECT_THAT(rerun[0], HasSubstr("/S-n16-k8-c2"));
    EXPECT_EQ(console_time("P-n16-k8-c1"), p16_c1);
    const std::vector<std::string> rows = testing::lines_of(testing::read_file(dir / "c/results.csv"));
    const std::vector<std::string> old_rows = testing::lines_of(csv);
    ASSERT_EQ(rows.size(), 5u);
    for (std::size_t k = 0; k < rows.size(); ++k) {
        std::vector<std::string> row = testing::split(rows[k], ",");
        std::vector<std::string> old_row = testing::split(old_rows[k], ",");
        // Row 4 is S-n16-k8 with technique 2, the job that ran again; its mean run time may
        // differ. Every other field, and each other row in full, must be as before.
        if (k == 4) row[7] = old_row[7] = "time";
        EXPECT_EQ(row, old_row);
    }
}

// Starts the campaign in a process group of its own, as a shell starts a
// foreground job, so that a signal to the group reaches what Ctrl-C reaches.
pid_t start_in_own_group(const ScratchDir& dir, const std::vector<std::string>& args) {
    std::vector<std::string> words = {VARNO_KIT_BINARY};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // argv points into the strings of words, so that vector must not change or go away before
    // posix_spawn has returned.
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    // The child carries out these actions in the order they are added. The change of folder has to
    // come first, so that the relative names kit.stdout and kit.stderr land in the scratch folder.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, dir.path().c_str());
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "kit.stdout", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, "kit.stderr", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Without this flag the group set on the next line is ignored. Group 0 there means a new group
    // numbered as the child's pid, which is why the tests can signal the whole campaign with
    // kill(-campaign, ...).
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    // The test's environment, with the home of its own in place of the test's.
    std::vector<std::string> environment = dir.own_home();
    for (char** word = environ; *word != nullptr; ++word) {
        // The name keeps its "=", so PATH=/bin gives "PATH=" and cannot match a longer name that
        // begins the same way. rfind(name, 0) == 0 below is a test for a prefix: a variable that
        // own_home already sets is not added a second time.
        const std::string name = std::string(*word).substr(0, std::string(*word).find('=') + 1);
        if (std::none_of(environment.begin(), environment.end(),
                         [&](const std::string& own) { return own.rfind(name, 0) == 0; }))
            environment.emplace_back(*word);
    }
    std::vector<char*> envp;
    // As with argv, these pointers are into environment, so they are taken only once the vector is
    // complete.
    for (std::string& word : environment) envp.push_back(word.data());
    envp.push_back(nullptr);
    pid_t pid = -1;
    // A failure shows only in the pid, which the callers check before they wait or send a signal.
    posix_spawn(&pid, VARNO_KIT_BINARY, &actions, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return pid;
}

// With --jobs 1 the two techniques run one after the other, so there is a moment when the first
// job is finished and the second is under way. The interrupt is sent then, and the second campaign
// may run the second job only.
TEST(Campaign, AfterCtrlCTheInterruptedJobRunsAgainAndNoFinishedOne) {
    ScratchDir dir;
    const Inputs in = lay_out_inputs(dir);
    // Long enough runs of A-n32-k5 that the second job is still running when
    // the interrupt comes.
    std::vector<std::string> args = {"campaign", "--dir", "c", "--jobs", "1", "--techniques", "1,2", in.a32,
                                     "--",       "-U",    "5", "-I",     "20"};
    const pid_t campaign = start_in_own_group(dir, args);
    // Must stop the test before kill(-campaign, ...): with a pid of 0 that call would signal the
    // test's own process group.
    ASSERT_GT(campaign, 0);
    // A job's folder is called .partial until the job has finished. The first folder under its
    // final name and the second as .partial with a console file therefore mean that job 1 is done
    // and job 2 has started.
    const bool second_running = testing::wait_for([&] {
        return fs::exists(dir / "c/jobs/A-n32-k5-c1") && fs::exists(dir / "c/jobs/A-n32-k5-c2.partial/console.txt");
    });
    ::kill(-campaign, SIGINT);
    int status = 0;
    ::waitpid(campaign, &status, 0);
    // Asserted only after the signal and waitpid, so that a wait that timed out does not leave the
    // campaign running behind a failed test.
    ASSERT_TRUE(second_running);
    EXPECT_TRUE(WIFEXITED(status));
    // 130 is 128 + 2, the shell's convention for a command ended by SIGINT. WIFEXITED above shows
    // that varno-kit exits with it by itself instead of dying of the signal.
    EXPECT_EQ(WEXITSTATUS(status), 130);
    EXPECT_THAT(testing::read_file(dir / "kit.stderr"), HasSubstr("campaign interrupted"));
    EXPECT_FALSE(fs::exists(dir / "c/jobs/A-n32-k5-c2"));
    // The header and the row of the finished job: an interrupted campaign still writes its table.
    EXPECT_EQ(testing::lines_of(testing::read_file(dir / "c/results.csv")).size(), 2u);
    const auto first_job = testing::modified(dir / "c/jobs/A-n32-k5-c1/console.txt");

    // The same jobs again, with shorter runs for the test's sake: only the
    // interrupted one runs, and the folder it left is started afresh (its
    // checkpoint is of other options).
    args.resize(8);
    // The eight words kept end with the instance. The old "--" and its options are gone, and
    // short_runs brings its own "--".
    args.insert(args.end(), short_runs.begin(), short_runs.end());
    const KitResult again = dir.kit(args);
    EXPECT_EQ(again.exit_code, 0) << again.err;
    EXPECT_EQ(testing::modified(dir / "c/jobs/A-n32-k5-c1/console.txt"), first_job);
    EXPECT_TRUE(fs::exists(dir / "c/jobs/A-n32-k5-c2/output/all_final_output.csv"));
    EXPECT_FALSE(fs::exists(dir / "c/jobs/A-n32-k5-c2.partial"));
    // One summary line and no message about resuming: nothing of the interrupted session was
    // carried over.
    EXPECT_EQ(testing::lines_of(testing::read_file(dir / "c/jobs/A-n32-k5-c2/output/all_final_output.csv")).size(), 1u);
    EXPECT_THAT(testing::read_file(dir / "c/jobs/A-n32-k5-c2/console.txt"), Not(HasSubstr("varno: resuming from")));
    EXPECT_EQ(testing::lines_of(testing::read_file(dir / "c/results.csv")).size(), 3u);
}

TEST(Campaign, AJobInterruptedInTheMiddleGoesOnFromItsCheckpoint) {
    ScratchDir dir;
    // P-n16-k8, for the sanitizer build's sake: ten runs of a tenth of a
    // second here, the interrupt after two of them; varno writes a checkpoint
    // on it.
    testing::LongJobs jobs = testing::long_jobs(dir, "P-n16-k8");
    // The runs are kept in jobs because both the campaign and never_stopped take them from there.
    // The two must have the same options for their files to be comparable.
    jobs.runs = {"-U", "10", "-I", "100", "-K", "1"};
    const std::vector<std::string> args =
        with({"campaign", "--dir", "c", "--techniques", "2", jobs.instance, "--"}, jobs.runs);
    const pid_t campaign = start_in_own_group(dir, args);
    ASSERT_GT(campaign, 0);
    const bool in_the_middle =
        testing::wait_for([&] { return testing::in_the_middle(jobs, dir / "c/jobs/P-n16-k8-c2.partial"); });
    ::kill(-campaign, SIGINT);
    int status = 0;
    ::waitpid(campaign, &status, 0);
    ASSERT_TRUE(in_the_middle);
    EXPECT_EQ(WEXITSTATUS(status), 130);
    EXPECT_THAT(testing::read_file(dir / "kit.stderr"), HasSubstr("interrupted jobs from their checkpoints"));
    // table only reports here: it shows the state the interrupt left behind without starting the
    // job.
    const KitResult table = dir.kit({"table", "c"});
    EXPECT_THAT(table.out, HasSubstr("Not finished:\n  P-n16-k8-c2: interrupted: goes on from its checkpoint\n"));

    // The invocation never stopped runs beside the one that goes on.
    std::future<std::map<std::string, std::string>> reference =
        std::async(std::launch::async, testing::never_stopped, jobs, 2);
    // The reference runs on another thread meanwhile, in never_stopped; reference.get() below
    // waits until it is done.
    const KitResult again = dir.kit(args);
    EXPECT_EQ(again.exit_code, 0) << again.err;
    const fs::path job = dir / "c/jobs/P-n16-k8-c2";
    const std::string console = testing::read_file(job / "console.txt");
    EXPECT_THAT(console, HasSubstr("varno: resuming from ./output/P-n16-k8.checkpoint"));
    // Cuts the console at the message about resuming, so a "Technique" found before it can only
    // have been printed by the first session.
    EXPECT_THAT(console.substr(0, console.find("varno: resuming from")), HasSubstr("Technique"))
        << "the first session's console stays above the second's";
    // The stopped and resumed job must end with the same files as one that ran through.
    EXPECT_EQ(testing::files_varno_wrote(job), reference.get());
}

// The process that holds the lock of path; 0 when none does.
pid_t lock_holder(const fs::path& path) {
    // A file that does not exist or cannot be opened counts as not locked.
    const int fd = ::open(path.c_str(), O_RDWR);
    if (fd < 0) return 0;
    // l_start and l_len stay 0, which with SEEK_SET means the whole file, however long it grows.
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    // F_GETLK sets no lock. It answers whether this one could be set: l_type becomes F_UNLCK if
    // so, otherwise the structure is filled with the lock in the way and l_pid names its holder. A
    // process's own locks are not reported, and closing fd would drop them, so this is for locks
    // of other processes.
    const bool asked = ::fcntl(fd, F_GETLK, &whole) == 0;
    ::close(fd);
    return asked && whole.l_type != F_UNLCK ? whole.l_pid : 0;
}

// A campaign killed outright (SIGKILL to its process group, as a batch
// system or an out-of-memory killer may) takes its jobs with it: each runs in
// a process group of its own and would otherwise run on holding its lock,
// which the next campaign takes for a job running elsewhere.
TEST(Campaign, AJobEndsWithItsCampaignKilledOutrightAndTheNextOneGoesOn) {
    ScratchDir dir;
    testing::LongJobs jobs = testing::long_jobs(dir, "P-n16-k8");
    jobs.runs = {"-U", "10", "-I", "100", "-K", "1"};
    const std::vector<std::string> args =
        with({"campaign", "--dir", "c", "--techniques", "2", jobs.instance, "--"}, jobs.runs);
    const pid_t campaign = start_in_own_group(dir, args);
    ASSERT_GT(campaign, 0);
    const bool in_the_middle =
        testing::wait_for([&] { return testing::in_the_middle(jobs, dir / "c/jobs/P-n16-k8-c2.partial"); });
    ::kill(-campaign, SIGKILL);
    int status = 0;
    ::waitpid(campaign, &status, 0);
    ASSERT_TRUE(in_the_middle);
    const fs::path lock = dir / "c/jobs/P-n16-k8-c2.lock";
    // The job need not be gone at the moment the campaign is, so its end is waited for rather than
    // checked once.
    const bool job_ended = testing::wait_for([&] { return !results::job_running(lock.string()); });
    // Cleans up before the assertion fails: a job that did outlive its campaign would go on
    // computing in the scratch folder. Its group is looked up with getpgid because it is not the
    // campaign's, which has been killed already.
    if (const pid_t orphan = lock_holder(lock); !job_ended && orphan > 0) ::kill(-::getpgid(orphan), SIGKILL);
    ASSERT_TRUE(job_ended) << "the job ran on without its campaign";

    std::future<std::map<std::string, std::string>> reference =
        std::async(std::launch::async, testing::never_stopped, jobs, 2);
    const KitResult again = dir.kit(args);
    EXPECT_EQ(again.exit_code, 0) << again.err;
    const fs::path job = dir / "c/jobs/P-n16-k8-c2";
    EXPECT_THAT(testing::read_file(job / "console.txt"), HasSubstr("varno: resuming from ./output/P-n16-k8.checkpoint"));
    // Being killed outright must cost no more than an interrupt: the files are again those of a
    // run never stopped.
    EXPECT_EQ(testing::files_varno_wrote(job), reference.get());
}

TEST(Campaign, AJobRunningElsewhereIsLeftToIt) {
    ScratchDir dir;
    const Inputs in = lay_out_inputs(dir);
    // The lock file has to exist before any campaign has run, so its folder is made by hand.
    fs::create_directories(dir / "c/jobs");
    // This process runs job P-n16-k8-c1, as far as the campaign can tell.
    const int fd = ::open((dir / "c/jobs/P-n16-k8-c1.lock").c_str(), O_RDWR | O_CREAT, 0644);
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    // An fcntl lock belongs to the process and is not inherited by children, so the varno-kit
    // started below meets it as somebody else's.
    ASSERT_EQ(::fcntl(fd, F_SETLK, &whole), 0);
    const std::vector<std::string> args = campaign_args("c", {in.p16}, {"--techniques", "1,2"});
    const KitResult run = dir.kit(args);
    // Exit code 1 although nothing failed: one of the two jobs has not finished.
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_THAT(run.err, HasSubstr("varno-kit: job P-n16-k8-c1 is running elsewhere already: left to it\n"));
    EXPECT_THAT(run.out, HasSubstr("1 of 2 jobs finished"));
    EXPECT_THAT(run.out, HasSubstr("  P-n16-k8-c1: running\n"));
    // No .partial folder either: the campaign must not touch the files of a job that another
    // process is working on.
    EXPECT_FALSE(fs::exists(dir / "c/jobs/P-n16-k8-c1.partial"));

    ::close(fd);
    // close gave up the lock but left the lock file there. It is the held lock, not the file, that
    // marks a job as running, so this time both jobs finish.
    const KitResult again = dir.kit(args);
    EXPECT_EQ(again.exit_code, 0) << again.err;
    EXPECT_THAT(again.out, HasSubstr("2 of 2 jobs finished"));
}

// One good job beside two that fail in different ways: N-n16-k8 has neither a shared-route file
// nor a solution, and G-n16-k8 is refused by varno itself. Then the cause of the first failure is
// removed and the same command given again.
TEST(Campaign, FailedJobsAreReportedNotCountedAndRunAgain) {
    ScratchDir dir;
    const fs::path folder = dir / testing::awkward_folder;
    const std::string p16_text = testing::read_file(testing::data_path("P-n16-k8.vrp"));
    const std::string good = testing::add_instance(folder, "P-n16-k8", p16_text, "P-n16-k8", true, false);
    const std::string no_source = testing::add_instance(folder, "N-n16-k8", p16_text, "P-n16-k8", false, false);
    // Changing the distance type is enough to make varno exit with code 1, and its own error
    // message must reach the campaign's report.
    const std::string bad = testing::add_instance(folder, "G-n16-k8", testing::replaced(p16_text, "EUC_2D", "GEO"),
                                                  "P-n16-k8", true, false);
    const std::vector<std::string> args = campaign_args("c", {good, no_source, bad}, {"--techniques", "1"});

    const KitResult run = dir.kit(args);
    EXPECT_EQ(run.exit_code, 1);
    // The instance's path without its extension, from which both file names in the reason are
    // formed.
    const std::string next_to = (folder / "N-n16-k8").string();
    const std::string no_source_reason =
        "no shared-route file: neither " + next_to + "_Gurobi.txt nor " + next_to + ".sol exists";
    const std::string bad_reason = "varno exited with code 1: [ERROR]: Only instances using EUC_2D are supported.";
    EXPECT_THAT(run.err, HasSubstr("varno-kit: job N-n16-k8-c1 failed: " + no_source_reason + "\n"));
    EXPECT_THAT(run.err, HasSubstr("varno-kit: job G-n16-k8-c1 failed: " + bad_reason + "\n"));
    EXPECT_THAT(run.out, HasSubstr("1 of 3 jobs finished"));
    const std::vector<std::string> rows = testing::lines_of(testing::read_file(dir / "c/results.csv"));
    ASSERT_EQ(rows.size(), 2u);
    // "P-n16-k8,1," is 11 characters long: the one data row belongs to the good job, and failed
    // jobs get none.
    EXPECT_EQ(rows[1].substr(0, 11), "P-n16-k8,1,");
    const std::string md = testing::read_file(dir / "c/results.md");
    // Failures are listed in the order of the command line, N before G, not by name.
    EXPECT_THAT(md, HasSubstr("## Failed jobs\n\n- N-n16-k8-c1: " + no_source_reason + "\n- G-n16-k8-c1: "));
    // The failed job's folder is kept under .failed for its console, while the plain name stays
    // reserved for finished jobs.
    EXPECT_TRUE(fs::exists(dir / "c/jobs/G-n16-k8-c1.failed/console.txt"));
    EXPECT_FALSE(fs::exists(dir / "c/jobs/G-n16-k8-c1"));

    // With its shared-route file in place, the failed job runs again and
    // leaves no trace of its failure; the other failure stays.
    fs::copy_file(testing::data_path("P-n16-k8_Gurobi.txt"), folder / "N-n16-k8_Gurobi.txt");
    const KitResult again = dir.kit(args);
    // Still 1, because G-n16-k8 fails again; only the repaired job has changed sides.
    EXPECT_EQ(again.exit_code, 1);
    EXPECT_THAT(again.err, Not(HasSubstr("N-n16-k8-c1")));
    EXPECT_THAT(again.out, HasSubstr("2 of 3 jobs finished"));
    EXPECT_FALSE(fs::exists(dir / "c/jobs/N-n16-k8-c1.failed"));
    EXPECT_EQ(testing::lines_of(testing::read_file(dir / "c/results.csv")).size(), 3u);
    EXPECT_THAT(testing::read_file(dir / "c/results.md"), Not(HasSubstr("N-n16-k8-c1:")));
}

// A campaign whose jobs go through (a stand-in for) ssh to a host, with the
// given words put before varno-kit by env.
KitResult campaign_on_a_host(const ScratchDir& dir, const Inputs& in, const std::vector<std::string>& environment) {
    testing::write_file(dir / "ho sts", "fakehost\n");
    // The caller's words come first because they may be options of env, such as -u SHELL, which
    // env accepts only ahead of the NAME=value words. The first word that is neither is the
    // program to run.
    std::vector<std::string> args = environment;
    // PARALLEL_SSH names the command that GNU parallel uses in place of ssh, so no real host or
    // ssh server is needed.
    args.insert(args.end(), {"PARALLEL_SSH=" + std::string(VARNO_SOURCE_DIR) + "/tests/kit/fake_ssh.sh",
                             "FAKE_SSH_LOG=" + (dir / "ssh.log").string(), VARNO_KIT_BINARY});
    const std::vector<std::string> campaign =
        campaign_args("st udy", {in.p16, in.s16}, {"--hosts", "ho sts", "--techniques", "2"});
    args.insert(args.end(), campaign.begin(), campaign.end());
    return dir.run("/usr/bin/env", args);
}

// parallel's wrapper for a remote host depends on the shell it finds; where
// SHELL is unset (cron, batch systems) it used to run nothing at all.
struct ShellCase {
    // Becomes the last part of the test's name, so it must be unique and keep to letters, digits
    // and underscores.
    const char* name;
    // Words for env: assignments or options, put in front of the others by campaign_on_a_host.
    std::vector<std::string> environment;
};

class CampaignOnAHost : public ::testing::TestWithParam<ShellCase> {};

TEST_P(CampaignOnAHost, RunsEveryJobThroughSsh) {
    ScratchDir dir;
    const Inputs in = lay_out_inputs(dir);
    const KitResult run = campaign_on_a_host(dir, in, GetParam().environment);
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_THAT(testing::read_file(dir / "ssh.log"), HasSubstr("fakehost"));
    const std::vector<std::string> log = testing::job_log_entries(dir / "st udy");
    ASSERT_EQ(log.size(), 2u);
    // The host is the second field of a log entry, between tabs. Jobs that parallel runs locally
    // have ":" there, so this shows that neither job bypassed ssh.
    for (const std::string& entry : log) EXPECT_THAT(entry, HasSubstr("\tfakehost\t"));
    const std::vector<std::string> rows = testing::lines_of(testing::read_file(dir / "st udy/results.csv"));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1].substr(0, 11), "P-n16-k8,2,");
    EXPECT_EQ(rows[2].substr(0, 11), "S-n16-k8,2,");
}

// Unset and empty are separate cases, since code that handles a missing variable may still take an
// empty one for a shell's name.
INSTANTIATE_TEST_SUITE_P(Shells, CampaignOnAHost,
                         ::testing::Values(ShellCase{"login_shell", {"SHELL=/bin/bash"}},
                                           ShellCase{"no_shell", {"-u", "SHELL"}},
                                           ShellCase{"empty_shell", {"SHELL="}}),
                         [](const ::testing::TestParamInfo<ShellCase>& shell) {
                             return std::string(shell.param.name);
                         });

TEST(Campaign, AJobAHostPassedOverWithoutATraceIsReported) {
    ScratchDir dir;
    const Inputs in = lay_out_inputs(dir);
    const KitResult run = campaign_on_a_host(dir, in, {"FAKE_SSH_RUN_NOTHING=1"});
    EXPECT_EQ(run.exit_code, 1);
    const std::string log = (dir / "st udy/jobs.log").string();
    EXPECT_THAT(run.err, HasSubstr("varno-kit: job P-n16-k8-c2 left no result (parallel exited with code 0; see " +
                                   log + ")\n"));
    EXPECT_THAT(run.err, HasSubstr("varno-kit: job S-n16-k8-c2 left no result"));
    EXPECT_THAT(run.out, HasSubstr("0 of 2 jobs finished"));
}

// A campaign with --transfer on a host of (a stand-in for) ssh that has a
// disk of its own, so that a job's inputs reach it and its folder comes back
// only through parallel's transfers; false when this machine cannot give the
// stand-in a disk of its own (no mount namespaces), which the caller skips.
bool transfer_campaign(const ScratchDir& dir, const std::vector<std::string>& instances,
                       const std::vector<std::string>& environment, KitResult& result) {
    // Tries the namespaces on the harmless command true before anything is written. On false,
    // result is left as the caller passed it and must not be used.
    if (testing::exit_code_of(std::system("unshare --map-root-user --mount true >/dev/null 2>&1")) != 0) return false;
    testing::write_file(dir / "hosts", "fakehost\n");
    fs::create_directories(dir / ".host_disk");
    std::vector<std::string> args = environment;
    args.insert(args.end(), {"PARALLEL_SSH=" + std::string(VARNO_SOURCE_DIR) + "/tests/kit/fake_ssh.sh",
                             "FAKE_SSH_DISK=" + (dir / ".host_disk").string(), "FAKE_SSH_OVER=" + dir.path().string(),
                             VARNO_KIT_BINARY});
    // One job at a time: parallel's cleanup after one job removes the folders
    // it left empty, which another job's transfer into them may be creating.
    const std::vector<std::string> campaign =
        campaign_args("c", instances, {"--hosts", "hosts", "--transfer", "--jobs", "1", "--techniques", "1"});
    args.insert(args.end(), campaign.begin(), campaign.end());
    // The campaign's own failure is no reason to return false; callers find it in
    // result.exit_code.
    result = dir.run("/usr/bin/env", args);
    return true;
}

TEST(Campaign, TransferBringsBackEveryJobWhateverItsName) {
    REQUIRE_TOOL("rsync --version", "rsync");
    ScratchDir dir;
    // Apart from "plain", each name has a character that means something to a shell or to
    // parallel, whose placeholder is {}, or bytes beyond ASCII. Such a name has to survive quoting
    // on both sides of the transfer.
    const std::vector<std::string> names = {"plain",     "sp ace",     "s'quote", "d\"quote",
                                            "dol$lar",   "back`tick",  "semi;co", "amp&ersand",
                                            "Caf\xC3\xA9", "\xE4\xB8\xAD\xE6\x96\x87", "br{}ace", "per%cent"};
    std::vector<std::string> instances;
    for (const std::string& name : names)
        instances.push_back(testing::add_instance(dir / "in", name, testing::read_file(testing::data_path("P-n16-k8.vrp")),
                                                  "P-n16-k8", true, false));
    KitResult run;
    if (!transfer_campaign(dir, instances, {}, run)) GTEST_SKIP() << "no mount namespace for the stand-in host";
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_THAT(run.out, HasSubstr("12 of 12 jobs finished"));
    for (const std::string& name : names) {
        EXPECT_TRUE(fs::exists(dir / "c/jobs" / (name + "-c1") / "output/all_final_output.csv")) << name;
        // The originals must still be there: clearing up after a transfer may remove the host's
        // copies, not the files they were made from.
        EXPECT_TRUE(fs::exists(dir / "in" / (name + ".vrp"))) << name;
    }
}

TEST(Campaign, AJobThatRanButDidNotComeBackHasFailedAndRunsAgain) {
    REQUIRE_TOOL("rsync --version", "rsync");
    ScratchDir dir;
    const std::string instance = testing::add_instance(
        dir / "in", "P-n16-k8", testing::read_file(testing::data_path("P-n16-k8.vrp")), "P-n16-k8", true, false);
    KitResult run;
    // The job does run on the host here, but its folder is kept from coming back, so its success
    // there must not be taken for a finished job.
    if (!transfer_campaign(dir, {instance}, {"FAKE_SSH_NO_RETURN=1"}, run))
        GTEST_SKIP() << "no mount namespace for the stand-in host";
    EXPECT_EQ(run.exit_code, 1);
    const std::string reason = "it ran on fakehost, but its folder did not come back from there";
    EXPECT_THAT(run.err, HasSubstr("varno-kit: job P-n16-k8-c1 failed: " + reason + "\n"));
    EXPECT_THAT(run.out, HasSubstr("0 of 1 jobs finished"));
    EXPECT_THAT(run.out, HasSubstr("  P-n16-k8-c1: failed: " + reason + "\n"));

    KitResult again;
    // Asserted instead of skipped, because the first call has already shown that this machine has
    // the namespaces. The host's disk is not emptied in between, so the job also has to cope with
    // what the first run left there.
    ASSERT_TRUE(transfer_campaign(dir, {instance}, {}, again));
    EXPECT_EQ(again.exit_code, 0) << again.err;
    EXPECT_THAT(again.out, HasSubstr("1 of 1 jobs finished"));
    EXPECT_FALSE(fs::exists(dir / "c/jobs/P-n16-k8-c1.failed"));
}

// Holds the campaign folder's lock from the test itself, as a running campaign would, and expects
// the second one to give up before it changes anything.
TEST(Campaign, RefusesASecondCampaignInTheSameFolder) {
    ScratchDir dir;
    const Inputs in = lay_out_inputs(dir);
    fs::create_directories(dir / "c");
    const int fd = ::open((dir / "c/.lock").c_str(), O_RDWR | O_CREAT, 0644);
    // This is flock, not the fcntl lock of the job files. It belongs to the open file, so
    // varno-kit, which opens .lock anew, is refused until fd is closed.
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    const KitResult run = dir.kit(campaign_args("c", {in.p16}));
    ::close(fd);
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_THAT(run.err, HasSubstr("another campaign is running in this folder"));
    // No job log means that the refusal came before parallel was started.
    EXPECT_FALSE(fs::exists(dir / "c/jobs.log"));
}

}  // namespace
}  // namespace varno
