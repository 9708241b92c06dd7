#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "results/campaign/jobs.h"

namespace varno::results {

// An input file of a study and its SHA-256, as sha256sum prints it.
struct InputChecksum {
    std::string role;  // "instance" or "shared routes" (a NAME_Gurobi.txt, or the NAME.sol it is made from)
    std::string path;  // absolute
    std::string sha256;
};

// What a reviewer needs to trust a study and run it again, written once
// into the campaign folder by the campaign that starts it: the program that
// ran the jobs (with hosts or Slurm: the one the campaign started from, the
// same path on every node), the host that started them, the options the
// jobs ran with, and the inputs' checksums.
struct Provenance {
    std::string written;        // when, UTC
    std::string varno;          // the program's path
    std::string varno_version;  // its --version text; "(none)" when it has no --version
    std::string kit_version;    // varno-kit --version of the kit that wrote this
    std::string architecture;   // uname's machine
    std::string system;         // uname's system name and release
    std::string libc;           // "glibc 2.36"; "unknown" elsewhere
    std::vector<std::string> varno_options;  // the words after -c T -f INSTANCE -F SHARED -r 1
    std::vector<int> techniques;
    std::vector<InputChecksum> inputs;  // every instance and shared-route source, in job order
};

inline constexpr const char* provenance_name = "provenance.json";
inline std::string provenance_file(const CampaignFolder& folder) { return folder.dir + "/" + provenance_name; }

// The SHA-256 of a file in hexadecimal; empty when it cannot be read or is
// not a regular file reached without a link (a FIFO, a device, a symlink), and
// then why in why ("cannot be read", "not a regular file") when given.
std::string file_sha256(const std::string& path, std::string* why = nullptr);

// Writes provenance.json unless the folder holds one already: it tells of
// the campaign that started the study, not of the one that went on with it,
// but for the inputs of the jobs it adds (instances not yet recorded), which
// join the recorded ones after them. Throws InputError.
void write_provenance_once(const CampaignFolder& folder, const Provenance& provenance);

nlohmann::ordered_json provenance_json(const Provenance& provenance);

// The folder's provenance.json; none when there is none (a campaign of an
// older varno-kit). Throws InputError when it cannot be read as one.
std::optional<Provenance> read_provenance(const CampaignFolder& folder);

}  // namespace varno::results
