/*
 * Derives a run's labels from its paths and an instance's title from its first line; both path
 * rules go through after_last_slash, whose flag decides whether an ending is cut at all.
 */
#include "input/names.h"

#include <cstring>

namespace varno {

namespace {

// The text after the last '/', and whether there was one.
std::string after_last_slash(const std::string& path, bool& had_slash) {
    const std::size_t slash = path.rfind('/');
    had_slash = slash != std::string::npos;
    return had_slash ? path.substr(slash + 1) : path;
}

}  // namespace

std::string derive_filename(const std::string& instance_path) {
    bool had_slash = false;
    std::string name = after_last_slash(instance_path, had_slash);
    // "data/a.b.vrp" gives "a", but "a.b.vrp" stays whole; a name without '.' is kept, as find
    // then returns npos.
    if (had_slash) name = name.substr(0, name.find('.'));
    return name;
}

std::string derive_fixedfilename(const std::string& shared_path) {
    bool had_slash = false;
    std::string name = after_last_slash(shared_path, had_slash);
    if (had_slash) name = name.substr(0, name.find("_Gurobi.txt"));
    return name;
}

bool splits_a_line(const std::string& name) { return name.find_first_of("\n\r") != std::string::npos; }

std::string instance_name(std::FILE* in, const std::string& path) {
    char line[512] = {};
    char value[512] = {};
    // A NAME line without a value falls through to the file name. The read moves the stream, so a
    // caller that parses the header next must rewind.
    if (std::fgets(line, sizeof line, in) != nullptr && std::strncmp(line, "NAME", 4) == 0 &&
        std::sscanf(line, "%*[^:]: %511s", value) == 1)
        return value;
    const std::size_t slash = path.rfind('/');
    const std::string file = path.substr(slash == std::string::npos ? 0 : slash + 1);
    return file.substr(0, file.find('.'));
}

}  // namespace varno
