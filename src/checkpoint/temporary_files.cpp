/*
 * Builds the names of the runs' temporary files and recognises them again, so a change to the
 * pattern in one function needs the same change in the other.
 */
#include "checkpoint/temporary_files.h"

#include <cctype>

namespace varno {

std::string temporary_path(const std::string& final_path, long pid, int run) {
    const std::size_t slash = final_path.rfind('/');
    const std::size_t name_at = slash == std::string::npos ? 0 : slash + 1;
    return final_path.substr(0, name_at) + "." + final_path.substr(name_at) + "." + std::to_string(pid) + ".run" +
           std::to_string(run) + ".tmp";
}

bool is_temporary_of(const std::string& name, const std::string& final_name) {
    const std::string head = "." + final_name + ".";
    if (name.size() <= head.size() || name.compare(0, head.size(), head) != 0) return false;
    std::size_t at = head.size();
    // Moves at past a run of digits and fails if there is none.
    const auto digits = [&] {
        const std::size_t from = at;
        while (at < name.size() && std::isdigit(static_cast<unsigned char>(name[at]))) ++at;
        return at > from;
    };
    if (!digits() || name.compare(at, 4, ".run") != 0) return false;
    at += 4;
    // The rest must be exactly ".tmp", so .F.csv.12.run3.tmp.old is not matched.
    return digits() && name.compare(at, std::string::npos, ".tmp") == 0;
}

}  // namespace varno
