#include "kit/campaign/slurm_time.h"

#include <algorithm>
#include <cmath>

#include "kit/campaign/slurm_call.h"
#include "results/records/text_lines.h"

namespace varno::kit {

using namespace results;

namespace {

// Every invocation makes ten runs.
constexpr int runs_per_invocation = 10;

// What a run may take beyond its budget, measured with
// bench/time_limit_bench.cpp on the X instances (2 cores shared with other
// work, CPU time in brackets): an initial generation takes about 5.7 us x
// nodes^2 (X-n1001-k43: 5.8 s, [2.2 s]; X-n502-k39: 1.3 s, [0.5 s]), and a
// trial of X-n1001-k43 65 ms on average [26 ms], faster than nodes^3 on the
// smaller ones. The allowances are several times that, for a slower core and
// runs that share their memory bandwidth: 20 s and 1 s on X-n1001-k43.
constexpr double initial_generation_per_node2 = 2e-5;
constexpr double trial_per_node3 = 1e-9;

// Once per task: the process's start, reading the instance and the distance
// matrix (about 0.2 s over the ten runs' own times on X-n101-k25 and
// X-n200-k36, 35 ms of it to read X-n1001-k43), the last checkpoint (0.3 s
// to save, encode and write with two runs of X-n1001-k43 active) and the
// files' last writes: a minute leaves room for a slow shared file system.
constexpr long long task_seconds = 60;

// The campaign asks for its signal two minutes before the limit, and Slurm
// may send it up to a minute earlier than asked.
constexpr long long campaign_signal_lead = 120;
constexpr long long signal_resolution = 60;

// Decimal digits only, and at most nine of them: no field of a time needs more.
bool read_field(std::string_view text, long long& value) {
    if (text.size() > 9) return false;
    value = whole_number(text);
    return value >= 0;
}

// The fields of text between colons: one to three of them.
bool read_fields(std::string_view text, std::vector<long long>& fields) {
    const std::vector<std::string_view> parts = split_fields(text, ':');
    if (parts.size() > 3) return false;
    fields.clear();
    for (std::string_view part : parts) {
        long long value = 0;
        if (!read_field(part, value)) return false;
        fields.push_back(value);
    }
    return true;
}

}  // namespace

SlurmTime read_slurm_time(std::string_view text) {
    SlurmTime time;
    const auto named = [&](std::string_view name) {
        return text.size() == name.size() && starts_with_nocase(text, name);
    };
    if (text == "-1" || named("INFINITE") || named("UNLIMITED")) {
        time.valid = time.unlimited = true;
        return time;
    }
    std::vector<long long> fields;
    const std::size_t dash = text.find('-');
    if (dash != std::string_view::npos) {
        long long days = 0;
        if (!read_field(text.substr(0, dash), days) || !read_fields(text.substr(dash + 1), fields)) return time;
        fields.resize(3, 0);  // days-hours[:minutes[:seconds]]
        time.seconds = ((days * 24 + fields[0]) * 60 + fields[1]) * 60 + fields[2];
    } else {
        if (!read_fields(text, fields)) return time;
        if (fields.size() == 3)
            time.seconds = (fields[0] * 60 + fields[1]) * 60 + fields[2];
        else  // minutes[:seconds]
            time.seconds = fields[0] * 60 + (fields.size() == 2 ? fields[1] : 0);
    }
    time.valid = true;
    time.unlimited = time.seconds == 0;  // a limit of zero is none
    return time;
}

std::string slurm_time_text(long long seconds) {
    const long long minutes = (std::max(seconds, 0LL) + 59) / 60;
    const long long days = minutes / (24 * 60);
    const long long hours = minutes / 60 % 24;
    const auto two = [](long long n) {
        std::string text = std::to_string(n);
        if (n < 10) text.insert(text.begin(), '0');
        return text;
    };
    if (days == 0) return std::to_string(hours) + ":" + two(minutes % 60) + ":00";
    return std::to_string(days) + "-" + two(hours) + ":" + two(minutes % 60) + ":00";
}

std::optional<std::string> last_sbatch_value(const std::vector<std::string>& words, std::string_view name,
                                             char letter) {
    const std::string with_value = std::string(name) + "=";
    const std::string short_name = letter == '\0' ? std::string() : std::string{'-', letter};
    std::optional<std::string> value;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        if (starts_with(word, with_value)) {
            value = word.substr(with_value.size());
        } else if (word == name || (!short_name.empty() && word == short_name)) {
            // sbatch takes the next word as the value, whatever it is.
            if (i + 1 < words.size()) value = words[++i];
        } else if (!short_name.empty() && word.size() > 2 && starts_with(word, short_name)) {
            value = word.substr(2);
        }
    }
    return value;
}

long long signal_lead(const std::vector<std::string>& words) {
    const std::optional<std::string> signal = last_sbatch_value(words, "--signal", '\0');
    if (!signal) return 0;
    const std::size_t at = signal->find('@');
    if (at == std::string::npos) return 60;
    long long seconds = 0;
    return read_field(std::string_view(*signal).substr(at + 1), seconds) ? seconds : 0;
}

BudgetTimeLimit budget_time_limit(const BudgetTask& task) {
    const int side_by_side = std::clamp(task.runs_side_by_side, 1, runs_per_invocation);
    const int cpus = std::max(task.cpus, 1);
    // Runs that share a core take that much longer over what their budget
    // does not bound; the budget itself is run time on the clock.
    const double sharing = static_cast<double>((side_by_side + cpus - 1) / cpus);
    const double nodes = task.nodes;
    BudgetTimeLimit limit;
    // A worker takes the next run as soon as its last one ends, so the
    // tenth run starts in the last of these rounds at the latest.
    limit.rounds = (runs_per_invocation + side_by_side - 1) / side_by_side;
    const double initial = initial_generation_per_node2 * nodes * nodes * sharing;
    const double trial = trial_per_node3 * nodes * nodes * nodes * sharing;
    limit.run_seconds = static_cast<long long>(std::ceil(std::max(task.budget_seconds, initial) + trial));
    limit.margin_seconds = task_seconds + std::max(task.signal_lead, campaign_signal_lead) + signal_resolution;
    const long long total = limit.rounds * limit.run_seconds + limit.margin_seconds;
    limit.seconds = (total + 59) / 60 * 60;
    return limit;
}

}  // namespace varno::kit
