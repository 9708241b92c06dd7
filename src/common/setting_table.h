#pragma once

#include <array>
#include <climits>
#include <string_view>

namespace varno {

// The program's refusals of settings, the same whoever gives them (the
// command line, the dialogue, the Python module).
inline constexpr const char* bad_technique_message = "[ERROR]: Bad DE technique.\n";
inline constexpr const char* bad_parallel_runs_message = "[ERROR]: Bad number of parallel runs.\n";
inline constexpr const char* bad_checkpoint_interval_message = "[ERROR]: Bad checkpoint interval.\n";
inline constexpr const char* bad_resume_message = "[ERROR]: Bad resume choice.\n";
inline constexpr const char* bad_generation_budget_message = "[ERROR]: Bad generation budget.\n";
inline constexpr const char* bad_time_budget_message = "[ERROR]: Bad time budget.\n";
inline constexpr const char* bad_vehicles_message = "[ERROR]: Bad number of vehicles.\n";
inline constexpr const char* bad_trace_message = "[ERROR]: Bad trace choice.\n";

// How an option's value word is read. The seed's rules are kept where it has
// them: atoi and atof take the longest valid prefix and never refuse.
enum class SettingKind {
    technique,  // atoi, then 1 to 4 or the refusal
    file,       // the path, the file opened at once
    atoi,       // integer by atoi (a double field takes it whole: -T 2.9 is 2)
    atof,       // floating point by atof
    whole,      // a whole decimal number from least to most and nothing else
    seconds,    // decimal seconds, from 0 to below 2^31
};

// One option, described once: whatever reads, checks, prints or keeps a
// setting takes it from here, so that a new option is a new row (and the
// code that uses its value). The row's field in the settings is bound in
// src/runs (setting_fields.h), in the same order; this part stands low so
// that the companion program can read it too.
struct SettingSpec {
    char letter;
    const char* python;  // the keyword of varno.solve; nullptr: none
    SettingKind kind;
    double least;  // the range the command line accepts (whole, technique, seconds)
    double most;
    double fallback;      // the value when the option is not given
    bool required;        // a run cannot go without it
    const char* refusal;  // the message when the value is out of range; nullptr: never refused
    bool identity;        // part of the checkpoint's identity: a resume must give the same
    bool campaign;        // the user's options to a campaign may hold it (the others it sets itself)
    const char* help;     // its lines of the usage text, exactly
};

// Beyond what -L reads.
inline constexpr double seconds_limit = 2147483648.0;

// In the order the usage text lists them, which is also the order the
// Python module's settings are checked in.
inline constexpr std::array<SettingSpec, 15> setting_table{{
    {'c', "technique", SettingKind::technique, 1, 4, 0, true, bad_technique_message, true, false,
     "  -c N     DE technique, required: 1 DE/rand/1/bin, 2 DE/rand/1/exp,\n"
     "           3 DE/best/1/bin, 4 DE/best/1/exp\n"},
    // The files are in the identity by their contents' digests, not by their paths.
    {'f', nullptr, SettingKind::file, 0, 0, 0, true, nullptr, true, false,
     "  -f PATH  instance file, required (CVRPLIB text, TYPE CVRP, EDGE_WEIGHT_TYPE EUC_2D)\n"},
    {'F', nullptr, SettingKind::file, 0, 0, 0, true, nullptr, true, false,
     "  -F PATH  shared-route file, required (usually NAME_Gurobi.txt): the number of\n"
     "           routes, one route per line, one residual capacity per line\n"},
    {'V', nullptr, SettingKind::whole, 1, INT_MAX, 0, false, bad_vehicles_message, true, true,
     "  -V N     the fleet: N vehicle routes in every solution (default: the instance's\n"
     "           COMMENT, or the k of its NAME, which in the X set is the least fleet)\n"},
    {'S', nullptr, SettingKind::atoi, INT_MIN, INT_MAX, 1, false, nullptr, true, true,
     "  -S N     seed shown in the parameter block (default 1; the runs always use 1 to 10)\n"},
    {'T', "start_temperature", SettingKind::atoi, -1e308, 1e308, 1, false, nullptr, true, true,
     "  -T N     start temperature, an integer (default 1)\n"},
    {'C', "cooling_rate", SettingKind::atof, -1e308, 1e308, 0.95, false, nullptr, true, true,
     "  -C X     cooling rate per temperature level (default 0.95)\n"},
    {'I', "iterations", SettingKind::atoi, INT_MIN, INT_MAX, 110, false, nullptr, true, true,
     "  -I N     generations per temperature level (default 110)\n"},
    {'U', "stall_limit", SettingKind::atoi, INT_MIN, INT_MAX, 100, false, nullptr, true, true,
     "  -U N     temperature levels without improvement a run tolerates (default 100)\n"},
    {'j', "jobs", SettingKind::whole, 1, INT_MAX, 0, false, bad_parallel_runs_message, false, true,
     "  -j N     runs side by side, each on a thread of its own (default: the\n"
     "           machine's hardware threads, at most 10, as far as the CPU affinity and\n"
     "           memory allow); the results are the same for every N. The run times are\n"
     "           wall-clock times: more runs than free cores make them longer\n"},
    {'K', nullptr, SettingKind::whole, 0, INT_MAX, 300, false, bad_checkpoint_interval_message, false, true,
     "  -K N     seconds between two checkpoints in ./output/FIXED.checkpoint (default\n"
     "           300; 0: none), and one more on SIGINT or SIGTERM\n"},
    {'r', nullptr, SettingKind::whole, 0, 1, 0, false, bad_resume_message, false, false,
     "  -r N     1: go on from ./output/FIXED.checkpoint when there is one, to the bytes\n"
     "           of an invocation never stopped; 0 (default): start afresh, replacing it\n"},
    {'G', "max_generations", SettingKind::whole, 0, INT_MAX, 0, false, bad_generation_budget_message, true, true,
     "  -G N     a run ends after the generation that brings its generations, the\n"
     "           initial one included, to N, even within a temperature level (default\n"
     "           0: no limit; 1: after the initial generation)\n"},
    {'L', "max_seconds", SettingKind::seconds, 0, seconds_limit, 0, false, bad_time_budget_message, true, true,
     "  -L N     a run ends once it has run N seconds (0.5: half a second), over every\n"
     "           resume: at its next trial, with its last complete generation (default\n"
     "           0: no limit); unlike -G, the results then depend on the machine's speed\n"},
    {'A', nullptr, SettingKind::whole, 0, 1, 0, false, bad_trace_message, true, true,
     "  -A N     1: each run's best over time in ./output/FIXED_trace.csv (default 0)\n"},
}};

// The row of an option letter; nullptr for a letter the program skips.
constexpr const SettingSpec* setting_of(char letter) {
    for (const SettingSpec& s : setting_table)
        if (s.letter == letter) return &s;
    return nullptr;
}

// The row of a keyword of varno.solve; nullptr for none.
constexpr const SettingSpec* setting_of_keyword(std::string_view keyword) {
    for (const SettingSpec& s : setting_table)
        if (s.python != nullptr && keyword == s.python) return &s;
    return nullptr;
}

// Whether value is one the command line accepts. Seconds stop below their
// limit; NaN is in no range.
constexpr bool in_range(const SettingSpec& s, double value) {
    if (s.kind == SettingKind::seconds) return value >= s.least && value < s.most;
    return value >= s.least && value <= s.most;
}

}  // namespace varno
