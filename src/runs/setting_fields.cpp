/*
 * Ties each row of setting_table to its place in RunConfig and, where it has one, in the
 * checkpoint's identity. Keyword settings go in through a row's set and are checked through its
 * get; the identity is built by passing each get to the row's keep. Rows are found by position, so
 * the two tables must stay in the same order, which a compile-time check enforces.
 */
#include "runs/setting_fields.h"

#include <cstddef>

#include "common/fatal_error.h"

namespace varno {

namespace {

// Drops a fraction, so 2.9 becomes 2; a value that began as an int comes back unchanged.
int whole(double v) { return static_cast<int>(v); }

// The technique travels as a choice number: 0 for none chosen, otherwise the enum value plus 1, so
// that the enum's 0 becomes 1 and stays apart from no choice. The instance row has no value to get
// or set, only a path and a slot. Rows that end without a keep function, such as j, K and r, stay
// out of the identity, so a change in them does not alter it. A new row goes in at the same
// position as in setting_table.
constexpr std::array<SettingField, setting_table.size()> setting_fields{{
    {'c', [](const RunConfig& c) { return c.technique ? static_cast<int>(*c.technique) + 1.0 : 0.0; },
     [](RunConfig& c, double v) { c.technique = technique_of_choice(whole(v)); }, nullptr, nullptr,
     [](CheckpointIdentity& id, double v) { id.technique = whole(v); }},
    {'f', [](const RunConfig&) { return 0.0; }, [](RunConfig&, double) {}, &RunConfig::instance_path,
     &InputFiles::instance},
    {'F', [](const RunConfig& c) { return c.has_shared_file ? 1.0 : 0.0; },
     [](RunConfig& c, double v) { c.has_shared_file = v != 0; }, &RunConfig::shared_path, &InputFiles::shared},
    {'V', [](const RunConfig& c) { return static_cast<double>(c.vehicles); },
     [](RunConfig& c, double v) { c.vehicles = whole(v); }, nullptr, nullptr,
     [](CheckpointIdentity& id, double v) { id.vehicles = whole(v); }},
    {'S', [](const RunConfig& c) { return static_cast<double>(c.seed); },
     [](RunConfig& c, double v) { c.seed = whole(v); }, nullptr, nullptr,
     [](CheckpointIdentity& id, double v) { id.seed = whole(v); }},
    {'T', [](const RunConfig& c) { return c.annealing.start_temperature; },
     [](RunConfig& c, double v) { c.annealing.start_temperature = v; }, nullptr, nullptr,
     [](CheckpointIdentity& id, double v) { id.start_temperature = v; }},
    {'C', [](const RunConfig& c) { return c.annealing.coolingRate; },
     [](RunConfig& c, double v) { c.annealing.coolingRate = v; }, nullptr, nullptr,
     [](CheckpointIdentity& id, double v) { id.coolingRate = v; }},
    {'I', [](const RunConfig& c) { return static_cast<double>(c.annealing.maxIterations); },
     [](RunConfig& c, double v) { c.annealing.maxIterations = whole(v); }, nullptr, nullptr,
     [](CheckpointIdentity& id, double v) { id.maxIterations = whole(v); }},
    {'U', [](const RunConfig& c) { return static_cast<double>(c.stall_limit); },
     [](RunConfig& c, double v) { c.stall_limit = whole(v); }, nullptr, nullptr,
     [](CheckpointIdentity& id, double v) { id.stall_limit = whole(v); }},
    {'j', [](const RunConfig& c) { return static_cast<double>(c.parallel_runs); },
     [](RunConfig& c, double v) { c.parallel_runs = whole(v); }},
    {'K', [](const RunConfig& c) { return static_cast<double>(c.checkpoint_seconds); },
     [](RunConfig& c, double v) { c.checkpoint_seconds = static_cast<long>(v); }},
    {'r', [](const RunConfig& c) { return c.resume ? 1.0 : 0.0; }, [](RunConfig& c, double v) { c.resume = v == 1; }},
    {'G', [](const RunConfig& c) { return static_cast<double>(c.budget.generations); },
     [](RunConfig& c, double v) { c.budget.generations = whole(v); }, nullptr, nullptr,
     [](CheckpointIdentity& id, double v) { id.generation_budget = whole(v); }},
    {'L', [](const RunConfig& c) { return c.budget.seconds; }, [](RunConfig& c, double v) { c.budget.seconds = v; },
     nullptr, nullptr, [](CheckpointIdentity& id, double v) { id.time_budget = v; }},
    {'A', [](const RunConfig& c) { return c.anytime ? 1.0 : 0.0; }, [](RunConfig& c, double v) { c.anytime = v == 1; },
     nullptr, nullptr, [](CheckpointIdentity& id, double v) { id.anytime = whole(v); }},
}};

// The two halves of the table agree row for row: the same letters, a file
// row with its path and slot, and a place in the identity for every row the
// table puts there but the files (whose identity is their digest).
constexpr bool fields_match() {
    // The array takes its size from setting_table, so a row forgotten here leaves a zero-filled
    // one at the end, whose letter does not match.
    for (std::size_t k = 0; k < setting_table.size(); ++k) {
        const SettingSpec& s = setting_table[k];
        const SettingField& f = setting_fields[k];
        const bool is_file = s.kind == SettingKind::file;
        if (s.letter != f.letter || is_file != (f.path != nullptr) || is_file != (f.file != nullptr)) return false;
        // File rows are exempt because checkpoint_identity fills in their digests itself, without
        // a keep function.
        if (!is_file && s.identity != (f.keep != nullptr)) return false;
    }
    return true;
}
static_assert(fields_match(), "setting_fields must follow setting_table row for row");

}  // namespace

const SettingField& field_of(const SettingSpec& spec) {
    // The index comes from the address of spec, so spec must be an element of setting_table
    // itself; a copy of a row would give a meaningless index.
    return setting_fields[static_cast<std::size_t>(&spec - setting_table.data())];
}

CheckpointIdentity checkpoint_identity(const RunConfig& config, const Header& header, const InputFiles& files) {
    // Worked on as a copy, so that the fleet size can be normalised without touching the caller's
    // config. With 10 vehicles read and 10 in use, 0 is kept; with 10 read and 8 in use, 8 is
    // kept.
    RunConfig kept = config;
    // -V of the file's own fleet is the invocation without -V.
    kept.vehicles = header.vehicles_num != header.vehicles_read ? header.vehicles_num : 0;
    CheckpointIdentity id;
    // Each value passes from get to keep as a double, so a new identity row needs no change here.
    for (std::size_t k = 0; k < setting_table.size(); ++k)
        if (setting_fields[k].keep != nullptr) setting_fields[k].keep(id, setting_fields[k].get(kept));
    id.filename = config.filename;
    id.instance = files.instance_digest;
    id.shared = files.shared_digest;
    return id;
}

bool set_by_keyword(RunConfig& config, std::string_view keyword, double value) {
    const SettingSpec* spec = setting_of_keyword(keyword);
    // An unknown word leaves config as it was.
    if (spec == nullptr) return false;
    field_of(*spec).set(config, value);
    return true;
}

void check_keyword_settings(const RunConfig& config) {
    for (const SettingSpec& s : setting_table) {
        // Rows without a keyword, or without a refusal text to throw, are not checked.
        if (s.python == nullptr || s.refusal == nullptr) continue;
        const double value = field_of(s).get(config);
        // An out-of-range value passes only if the setting is not required and the value equals
        // its fallback; a required setting must be in range even then. The first offender in table
        // order decides the message.
        if (!in_range(s, value) && (s.required || value != s.fallback)) throw FatalError(s.refusal);
    }
}

}  // namespace varno
