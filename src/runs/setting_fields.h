#pragma once

#include <array>
#include <string>
#include <string_view>

#include "checkpoint/checkpoint_file.h"
#include "common/setting_table.h"
#include "input/instance.h"
#include "runs/run_config.h"

namespace varno {

// Where each row of setting_table lives in RunConfig and in the
// checkpoint's identity, row for row in the table's order. A value travels
// as a double, which holds every int and long of the settings exactly.
struct SettingField {
    char letter;
    double (*get)(const RunConfig&);
    void (*set)(RunConfig&, double);  // a file row: told 1 once its file is open
    // A file row's path and the slot its file is opened into.
    std::string RunConfig::*path = nullptr;
    InputFile InputFiles::*file = nullptr;
    // An identity row's place in the checkpoint's identity.
    void (*keep)(CheckpointIdentity&, double) = nullptr;
};

// The field of a row of setting_table.
const SettingField& field_of(const SettingSpec& spec);

// The identity a checkpoint of this invocation is written with and resumed
// against: the identity rows' values, the instance's name and the digests of
// both files.
CheckpointIdentity checkpoint_identity(const RunConfig& config, const Header& header, const InputFiles& files);

// Sets the setting of keyword (a keyword of setting_table); false for a word
// that is none.
bool set_by_keyword(RunConfig& config, std::string_view keyword, double value);

// Throws FatalError with the program's refusal for the first setting with a
// keyword that the command line would refuse: out of its range, unless it is
// the value the option not given stands for (jobs 0: as many as the program
// picks).
void check_keyword_settings(const RunConfig& config);

}  // namespace varno
