#pragma once

#include <optional>
#include <string>

namespace varno::results {

// What varno-exact proved about an instance, from NAME.opt beside it: the
// optimum, or a lower bound when the search stopped before its proof, and the
// cost of the best solution it found.
struct ProvedValue {
    bool optimal = false;
    double bound = 0;               // the optimum when optimal
    std::optional<long long> cost;  // the best solution's; none when it found none
    // What it was proved of, where the file says: the fleet, and the SHA-256
    // of the instance file and of the shared-route file ("none": it had none).
    // A file without them (older ones) is taken to speak of any problem of its NAME.
    std::optional<int> vehicles;
    std::string instance_sha256;
    std::string shared_sha256;
};

// NAME.opt beside an instance file: its path with the extension replaced.
std::string proved_value_path(const std::string& instance_path);

// The proved value of the file at path. Throws InputError naming the file and
// the line on a malformed file, or one of an infeasible instance (nothing to
// compare with).
ProvedValue parse_proved_value(const std::string& text, const std::string& path);

// The proved value beside an instance file; none when there is no NAME.opt.
std::optional<ProvedValue> read_proved_value(const std::string& instance_path);

}  // namespace varno::results
