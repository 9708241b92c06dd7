#pragma once

// Command lines over the sample instances, and the ways a run on one of them
// can be kept from opening its files.

#include <string>
#include <vector>

#include "support/paths.h"

namespace varno::testing {

// -c technique -f and -F of a sample instance, then the extra words.
inline std::vector<std::string> sample_args(const std::string& instance, const std::string& technique,
                                            const std::vector<std::string>& extra) {
    std::vector<std::string> args = {
        "-c", technique, "-f", data_path(instance + ".vrp"), "-F", data_path(instance + "_Gurobi.txt")};
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
}

// A file a run on P-n16-k8 appends to, with a directory put in its place
// beforehand, and the program's message when it cannot open it.
struct BlockedRunFile {
    const char* blocker;  // a directory where the program wants a file
    const char* message;
};

inline const BlockedRunFile p16_blocked_run_files[] = {
    {"output/P-n16-k8_output_file.csv", "[ERROR]: Cannot open ./output/P-n16-k8_output_file.csv for appending.\n"},
    {"P-n16-k8_solution.csv", "[ERROR]: Cannot open P-n16-k8_solution.csv for appending.\n"},
    {"P-n16-k8_report.txt", "[ERROR]: Cannot open P-n16-k8_report.txt for appending.\n"},
};

}  // namespace varno::testing
