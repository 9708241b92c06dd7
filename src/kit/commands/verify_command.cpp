// varno-kit verify: a reviewer's check of a campaign. The inputs' checksums
// are compared with the study's provenance first; then every job of it
// (or a sample of them, drawn with a seed that is printed so that the same
// sample can be drawn again) runs again with the words its command.txt
// recorded, in a scratch folder, and every file varno wrote is compared with
// the stored one, times masked. A job with a time budget (-L) is skipped:
// where a run stops depends on the machine's speed, so its files cannot be
// expected to repeat anywhere.

#include <stdlib.h>

#include <CLI/CLI.hpp>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "common/text_format.h"
#include "kit/campaign/child_process.h"
#include "kit/campaign/rerun_check.h"
#include "kit/commands/command.h"
#include "results/campaign/jobs.h"
#include "results/campaign/provenance.h"
#include "results/records/input_error.h"
#include "results/records/text_lines.h"

namespace varno::kit {

using namespace results;

namespace fs = std::filesystem;

namespace {

struct VerifyOptions {
    std::string dir;
    int sample = 0;
    std::optional<std::uint64_t> seed;
    std::string varno;
    int runs = 0;
    bool keep = false;
    std::string data;  // where the inputs are now, when not where the study was made
};

// Each recorded input's path, and the path it is read from in this check.
using Relocation = std::map<std::string, std::string>;

std::string relocated(const Relocation& moved, const std::string& path) {
    const auto found = moved.find(path);
    return found == moved.end() ? path : found->second;
}

// The inputs as found in folder by their file names: a reviewer's copy of the
// data need not stand where the study was made, but it must hold each file
// under its own name, one file a name. The checksums decide whether they are
// the same files.
Relocation inputs_in(const std::string& folder, const Provenance& provenance) {
    Relocation moved;
    std::map<std::string, std::string> by_name;
    for (const InputChecksum& input : provenance.inputs) {
        const std::string name = fs::path(input.path).filename().string();
        const auto [at, added] = by_name.emplace(name, input.path);
        if (!added && at->second != input.path)
            throw InputError(folder, 0,
                             "the study's inputs " + at->second + " and " + input.path +
                                 " have the same file name, so --data cannot tell them apart");
        // The reruns run in folders of their own.
        moved[input.path] = (fs::absolute(folder) / name).lexically_normal().string();
    }
    return moved;
}

// The first two lines of a --version text (the version and the commit), on one line.
std::string version_in_short(const std::string& text) {
    const std::vector<std::string_view> lines = split_fields(text, '\n');
    std::string out(lines.front());
    if (lines.size() > 1) out += ", " + std::string(lines[1]);
    return out;
}

// The inputs whose bytes are no longer those the study was made from; true
// when every one is as recorded.
bool inputs_as_recorded(const Provenance& provenance, const Relocation& moved) {
    bool same = true;
    for (const InputChecksum& input : provenance.inputs) {
        const std::string path = relocated(moved, input.path);
        std::string why;
        const std::string now = file_sha256(path, &why);
        if (!now.empty() && now == input.sha256) continue;
        same = false;
        // No SHA-256 recorded (the file could not be read when the campaign
        // ran): nothing says the file is the study's.
        std::printf("input %s: %s\n", path.c_str(),
                    now.empty()               ? why.c_str()
                    : input.sha256.empty()    ? "no SHA-256 recorded (unreadable when the campaign ran)"
                                              : ("SHA-256 " + now + ", recorded " + input.sha256).c_str());
    }
    return same;
}

// A sample of count of the indices 0 to total - 1, in increasing order,
// drawn from seed alone (mt19937_64's sequence is the same everywhere).
std::vector<std::size_t> sample_of(std::size_t total, std::size_t count, std::uint64_t seed) {
    std::vector<std::size_t> order(total);
    for (std::size_t k = 0; k < total; ++k) order[k] = k;
    std::mt19937_64 draw(seed);
    for (std::size_t k = 0; k < count; ++k) std::swap(order[k], order[k + draw() % (total - k)]);
    order.resize(count);
    std::sort(order.begin(), order.end());
    return order;
}

// The -L of varno's option words, when it sets a budget.
std::optional<std::string> time_budget(const std::vector<std::string>& argv) {
    std::optional<std::string> budget;
    for (std::size_t k = 1; k + 1 < argv.size() && !argv[k].empty() && argv[k][0] == '-'; k += 2)
        if (argv[k] == "-L") budget = argv[k + 1];
    if (budget) {
        const std::optional<double> seconds = decimal_seconds(*budget);
        if (seconds && *seconds == 0) budget.reset();
    }
    return budget;
}

enum class Verdict { same, differs, skipped };

struct Rerun {
    Verdict verdict = Verdict::same;
    std::string words;  // what the job's line says after its name
    bool interrupted = false;
};

Rerun run_again(const CampaignFolder& folder, const CampaignJob& job, const VerifyOptions& options,
                const std::string& varno, const Relocation& moved, const fs::path& scratch) {
    const std::string stored = folder.finished(job);
    if (finished_summary_line(stored).empty()) return {Verdict::differs, "not finished: nothing to compare"};
    if (!fs::is_regular_file(stored + "/command.txt"))
        return {Verdict::differs, "no command.txt: the job cannot be run again"};
    std::vector<std::string> argv = read_lines(stored + "/command.txt");
    if (argv.size() < 9 || argv[5] != "-F") return {Verdict::differs, "command.txt is not a campaign job's command"};
    if (const std::optional<std::string> budget = time_budget(argv))
        return {Verdict::skipped,
                "skipped: run with a time budget (-L " + *budget + "), which ends its runs where the machine's speed "
                "lets them get to"};
    argv[0] = varno;
    for (std::size_t k = 1; k < argv.size(); ++k) argv[k] = relocated(moved, argv[k]);
    if (options.runs > 0)
        for (std::size_t k = 1; k + 1 < argv.size() && !argv[k].empty() && argv[k][0] == '-'; k += 2)
            if (argv[k] == "-j") argv[k + 1] = std::to_string(options.runs);

    const fs::path rerun = scratch / job.key();
    fs::create_directories(rerun);
    // A shared-route file the job made from NAME.sol is made again the same way.
    if (fs::path(job.source).extension() == ".sol") {
        argv[6] = (rerun / (job.name + "_Gurobi.txt")).string();
        const ChildExit made = run_child({{own_executable(), "shared", relocated(moved, job.instance),
                                           relocated(moved, job.source), "-o", argv[6]},
                                          "",
                                          (scratch / (job.key() + ".shared.txt")).string(),
                                          true,
                                          true});
        if (made.interrupted) return {Verdict::differs, "interrupted", true};
        if (made.code != 0) return {Verdict::differs, "its shared-route file cannot be made again from " + job.source};
    }
    const ChildExit exit = run_child({argv, rerun.string(), (rerun / "console.txt").string(), true, true});
    if (!exit.started) return {Verdict::differs, "cannot run " + varno + ": " + exit.start_error};
    if (exit.interrupted) return {Verdict::differs, "interrupted", true};
    if (exit.code != 0)
        return {Verdict::differs, "the rerun failed with exit code " + std::to_string(exit.code) + " (" +
                                      (rerun / "console.txt").string() + ")"};
    const std::string difference = first_difference(stored, rerun.string());
    if (!difference.empty()) return {Verdict::differs, "differs: " + difference};
    return {Verdict::same, "same"};
}

// The reruns' scratch folder under TMPDIR: removed however verify ends (an
// error in a job's files included), unless --keep asks to keep it, and then
// where it is is printed.
class ScratchFolder {
public:
    ScratchFolder(fs::path path, bool keep) : path_(std::move(path)), keep_(keep) {}
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    ~ScratchFolder() { finish(); }

    const fs::path& path() const { return path_; }

    void finish() {
        if (done_) return;
        done_ = true;
        if (keep_) {
            std::printf("the reruns are in %s\n", path_.c_str());
        } else {
            std::error_code error;
            fs::remove_all(path_, error);
        }
    }

private:
    fs::path path_;
    bool keep_;
    bool done_ = false;
};

int verify(const VerifyOptions& options) {
    const CampaignFolder folder{fs::absolute(options.dir).lexically_normal().string()};
    const std::vector<CampaignJob> jobs = read_job_list(folder);
    const std::string varno = resolve_varno(options.varno);
    const ChildOutput version = run_for_output({varno, "--version"});
    const std::string version_text = version.exit.code == 0 && !version.out.empty() ? version.out : "(no --version)";
    std::printf("varno: %s (%s)\n", varno.c_str(), version_in_short(version_text).c_str());

    const std::optional<Provenance> provenance = read_provenance(folder);
    if (!provenance && !options.data.empty())
        throw InputError(options.dir, 0,
                         std::string("--data needs the study's ") + provenance_name +
                             ", whose checksums tell whether the files found are the study's");
    const Relocation moved = options.data.empty() ? Relocation{} : inputs_in(options.data, *provenance);
    if (!provenance) {
        std::printf("inputs: not checked: the folder holds no %s (a campaign of an older varno-kit)\n",
                    provenance_name);
    } else {
        if (version_in_short(version_text) != version_in_short(provenance->varno_version))
            std::printf("the study was made by %s\n", version_in_short(provenance->varno_version).c_str());
        if (!inputs_as_recorded(*provenance, moved)) {
            std::printf("Not verified: inputs differ from those the study was made from\n");
            return 1;
        }
        std::printf("inputs: %zu files, each as recorded%s\n", provenance->inputs.size(),
                    options.data.empty() ? "" : (", in " + options.data).c_str());
    }

    std::vector<std::size_t> chosen = sample_of(jobs.size(), jobs.size(), 0);
    if (options.sample > 0 && static_cast<std::size_t>(options.sample) < jobs.size()) {
        const std::uint64_t seed = options.seed ? *options.seed : std::random_device{}();
        chosen = sample_of(jobs.size(), static_cast<std::size_t>(options.sample), seed);
        std::printf("sample: %d of %zu jobs, seed %llu (--seed %llu draws the same ones)\n", options.sample,
                    jobs.size(), static_cast<unsigned long long>(seed), static_cast<unsigned long long>(seed));
    }
    std::fflush(stdout);

    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/varno-verify-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) throw InputError(pattern, 0, "cannot make the scratch folder");
    ScratchFolder scratch_folder(pattern, options.keep);
    const fs::path& scratch = scratch_folder.path();

    int same = 0;
    int differ = 0;
    int skipped = 0;
    bool interrupted = false;
    for (const std::size_t k : chosen) {
        const Rerun rerun = run_again(folder, jobs[k], options, varno, moved, scratch);
        std::printf("%s: %s\n", jobs[k].key().c_str(), rerun.words.c_str());
        std::fflush(stdout);
        if (rerun.interrupted) {
            interrupted = true;
            break;
        }
        (rerun.verdict == Verdict::same ? same : rerun.verdict == Verdict::skipped ? skipped : differ) += 1;
    }
    scratch_folder.finish();
    if (interrupted) {
        std::fputs("varno-kit: verify interrupted\n", stderr);
        return 130;
    }
    // Nothing was run again: there is nothing to call verified.
    if (same == 0 && differ == 0) {
        std::printf("Not verified: no job could be run again (%d of %zu jobs skipped)\n", skipped, chosen.size());
        return 1;
    }
    std::printf("%s: %d of %zu jobs the same, %d differing, %d skipped\n",
                differ == 0 ? "Verified" : "Not verified", same, chosen.size(), differ, skipped);
    return differ == 0 ? 0 : 1;
}

}  // namespace

Command add_verify_command(CLI::App& kit) {
    auto options = std::make_shared<VerifyOptions>();
    CLI::App* app = kit.add_subcommand(
        "verify", "Run a campaign's jobs again and compare every file with the stored one, times masked");
    app->add_option("DIR", options->dir, "The campaign folder (varno-kit campaign --dir)")->required();
    CLI::Option* sample =
        app->add_option("--sample", options->sample, "Run N of the jobs, drawn at random (the seed is printed)")
            ->option_text("N")
            ->check(CLI::PositiveNumber);
    app->add_option("--seed", options->seed, "With --sample: the seed that draws the jobs (to draw the same again)")
        ->option_text("S")
        ->needs(sample);
    app->add_option("--varno", options->varno, "The varno program (default: the one next to varno-kit, else on PATH)")
        ->option_text("PATH");
    app->add_option("--runs", options->runs,
                    "Runs side by side in each job (varno -j; the files are the same for every N; default: the "
                    "job's own)")
        ->option_text("N")
        ->check(CLI::PositiveNumber);
    app->add_option("--data", options->data,
                    "Where the study's instance and shared-route files are now, each under its own name (checked "
                    "by their SHA-256)")
        ->option_text("FOLDER");
    app->add_flag("--keep", options->keep, "Keep the scratch folder of the reruns (its path is printed)");
    app->footer(
        "Usage: varno-kit verify DIR [--sample N [--seed S]] [--varno PATH] [--runs N] [--data FOLDER] [--keep]\n"
        "First the SHA-256 of every instance and shared-route file is compared with DIR/provenance.json (a\n"
        "difference ends the check); with --data, each file is looked up in FOLDER by its file name. Then\n"
        "each job runs again with the words of its command.txt, in a scratch folder under TMPDIR (removed at\n"
        "the end unless --keep), and every file varno wrote is compared with the stored one, times masked.\n"
        "One line per job: 'same', the first differing line and its file, or 'skipped' for a job run with -L\n"
        "(a time budget makes the runs depend on the machine's speed).\n"
        "Exit code 0 when no job differs and at least one ran again, 1 otherwise, 130 when interrupted.\n"
        "Example: varno-kit verify study --sample 3 --data ~/cvrplib");
    return {app, [options] {
                try {
                    return verify(*options);
                } catch (const fs::filesystem_error& e) {
                    std::fprintf(stderr, "varno-kit: %s\n", e.what());
                    return 1;
                }
            }};
}

}  // namespace varno::kit
