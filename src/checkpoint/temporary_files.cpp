/*
 * Builds the hidden name a final file's temporary file bears and recognises such names again. The
 * recognisers parse what temporary_path writes, so its format can only change together with
 * theirs. is_temporary_of holds the shared check; the other two add the folder and run, or the
 * ending FileLease::create gives an unfinished file.
 */
#include "checkpoint/temporary_files.h"

#include <cctype>
#include <charconv>
#include <system_error>

namespace varno {

std::string temporary_path(const std::string& final_path, long pid, int run) {
    const std::size_t slash = final_path.rfind('/');
    // For ./output/F.csv the slash is at 8 and the name starts at 9, so the folder part keeps its
    // slash.
    const std::size_t name_at = slash == std::string::npos ? 0 : slash + 1;
    return final_path.substr(0, name_at) + "." + final_path.substr(name_at) + "." + std::to_string(pid) + ".run" +
           std::to_string(run) + ".tmp";
}

bool is_temporary_of(const std::string& name, const std::string& final_name) {
    const std::string head = "." + final_name + ".";
    if (name.size() <= head.size() || name.compare(0, head.size(), head) != 0) return false;
    std::size_t at = head.size();
    const auto digits = [&] {
        const std::size_t from = at;
        while (at < name.size() && std::isdigit(static_cast<unsigned char>(name[at]))) ++at;
        return at > from;
    };
    // Here at is at most name.size(), where compare sees an empty rest and fails rather than
    // throws.
    if (!digits() || name.compare(at, 4, ".run") != 0) return false;
    at += 4;
    return digits() && name.compare(at, std::string::npos, ".tmp") == 0;
}

bool is_temporary_path_of(const std::string& path, const std::string& final_path, int run) {
    const std::size_t slash = final_path.rfind('/');
    const std::size_t name_at = slash == std::string::npos ? 0 : slash + 1;
    const std::string suffix = ".run" + std::to_string(run) + ".tmp";
    if (path.size() <= name_at || path.compare(0, name_at, final_path, 0, name_at) != 0) return false;
    const std::string name = path.substr(name_at);
    // The suffix starts with its dot and "run", so run 3 does not match a name ending in
    // .run13.tmp.
    return name.find('/') == std::string::npos && is_temporary_of(name, final_path.substr(name_at)) &&
           name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

long maker_of_unfinished(const std::string& name, const std::string& final_name) {
    const std::string suffix = FileLease::unfinished_path("");
    if (name.size() <= suffix.size() || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) return 0;
    const std::string made = name.substr(0, name.size() - suffix.size());
    if (!is_temporary_of(made, final_name)) return 0;
    // ".NAME.PID.runK.tmp": the digits after the final file's name.
    const char* from = made.data() + final_name.size() + 2;
    long pid = 0;
    // A number too large for long gives an error, and so 0.
    const auto [end, error] = std::from_chars(from, made.data() + made.size(), pid);
    return error == std::errc() && *end == '.' && pid > 0 ? pid : 0;
}

}  // namespace varno
