#include "results/records/problem_files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "common/fatal_error.h"
#include "common/input_file.h"
#include "input/names.h"
#include "results/records/input_error.h"

namespace varno::results {

namespace {

InputFile open_input(const std::string& path) {
    InputFile f = open_for_reading(path);
    if (!f) throw InputError(path, 0, std::string("cannot open: ") + std::strerror(errno));
    return f;
}

// The solver's message without its "[ERROR]: " tag, its full stop and its
// line end, ready to follow a file name.
std::string plain_message(const std::string& message) {
    std::string text = message;
    const std::string tag = "[ERROR]: ";
    if (text.rfind(tag, 0) == 0) text.erase(0, tag.size());
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == '.')) text.pop_back();
    return text;
}

// The line the reader was on when it stopped: the line just finished when it
// stopped right after a line end, the line holding the stream position
// otherwise. The reader reports no line itself, so this is where reading
// stopped, which is where the fault shows.
long line_where_stopped(std::FILE* f) {
    const long position = std::ftell(f);
    if (position <= 0 || std::fseek(f, 0, SEEK_SET) != 0) return 0;
    long line_ends = 0;
    int last = 0;
    for (long i = 0; i < position; ++i) {
        last = std::fgetc(f);
        if (last == EOF) break;
        if (last == '\n') ++line_ends;
    }
    return last == '\n' ? line_ends : line_ends + 1;
}

}  // namespace

InstanceFile load_instance(const std::string& path, int fleet) {
    InstanceFile file;
    file.path = path;
    InputFile f = open_input(path);
    file.name = instance_name(f.get(), path);
    std::rewind(f.get());
    try {
        read_header(f.get(), file.instance.header, nullptr, fleet);
        read_sections(f.get(), file.instance);
    } catch (const FatalError& error) {
        throw InputError(path, line_where_stopped(f.get()), plain_message(error.what()));
    }
    try {
        build_distance_matrix(file.instance);
        check_sums(file.instance);
    } catch (const FatalError& error) {
        throw InputError(path, 0, plain_message(error.what()));
    }
    file.instance.transfer_cost_once = compute_transfer_cost_once(file.instance);
    return file;
}

int instance_nodes(const std::string& path) {
    InputFile f = open_input(path);
    Header header;
    try {
        read_header(f.get(), header, nullptr);
    } catch (const FatalError& error) {
        throw InputError(path, line_where_stopped(f.get()), plain_message(error.what()));
    }
    return header.customers_num;
}

std::unique_ptr<ProblemFiles> load_problem(const std::string& instance_path, const std::string& shared_path,
                                           int fleet) {
    auto files = std::make_unique<ProblemFiles>();
    files->instance_file = load_instance(instance_path, fleet);
    files->shared_path = shared_path;
    InputFile f = open_input(shared_path);
    try {
        files->shared = read_shared_routes(f.get(), files->instance().header.customers_num);
    } catch (const FatalError& error) {
        // The reader names the line in its message: "... (line N)."
        std::string text = plain_message(error.what());
        long line = 0;
        const std::size_t at = text.find(" (line ");
        if (at != std::string::npos && std::sscanf(text.c_str() + at, " (line %ld)", &line) == 1) text.erase(at);
        throw InputError(shared_path, line, text);
    }
    return files;
}

}  // namespace varno::results
