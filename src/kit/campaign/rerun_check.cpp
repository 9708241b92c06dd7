#include "kit/campaign/rerun_check.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <utility>

namespace varno::kit {

namespace fs = std::filesystem;

namespace {

std::string contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// A line as the difference shows it: whole up to a screen's width.
std::string shown(const std::string& line) {
    constexpr std::size_t widest = 160;
    return "'" + (line.size() <= widest ? line : line.substr(0, widest) + "...") + "'";
}

bool kit_file(const std::string& relative) {
    const std::string name = fs::path(relative).filename().string();
    return relative == "command.txt" || relative == "console.txt" || relative == "failure.txt" ||
           relative == "shared.txt" || name.empty() || name[0] == '.' || fs::path(name).extension() == ".checkpoint";
}

}  // namespace

namespace {

// Masking scans the text once per rule, each rule a line of literal words
// and numbers: a regular expression engine that recurses per character
// would overflow the stack on one long line of a stored file.
struct Piece {
    const char* literal;  // null for a number
    bool dots;            // a number of [0-9.], else of [0-9]
    bool masked;          // a number replaced by "<t>", else kept
};

bool digit(char c) { return c >= '0' && c <= '9'; }

// The end of the run of a number's characters at p, at least one; npos without.
std::size_t number_end(const std::string& text, std::size_t p, bool dots) {
    std::size_t q = p;
    while (q < text.size() && (digit(text[q]) || (dots && text[q] == '.'))) ++q;
    return q == p ? std::string::npos : q;
}

// Every match of the pieces, left to right and never overlapping, with its
// masked numbers replaced. A number is never followed by a character it could
// hold, so the longest run is the only one that can match.
std::string masked_by(const std::string& text, const std::vector<Piece>& pieces) {
    std::string out;
    std::size_t copied = 0;
    for (std::size_t p = text.find(pieces.front().literal); p != std::string::npos;
         p = text.find(pieces.front().literal, p)) {
        std::string matched;
        std::size_t q = p;
        for (const Piece& piece : pieces) {
            if (piece.literal) {
                const std::size_t size = std::char_traits<char>::length(piece.literal);
                if (text.compare(q, size, piece.literal) != 0) {
                    q = std::string::npos;
                    break;
                }
                matched += piece.literal;
                q += size;
            } else {
                const std::size_t end = number_end(text, q, piece.dots);
                if (end == std::string::npos) {
                    q = end;
                    break;
                }
                matched += piece.masked ? std::string("<t>") : text.substr(q, end - q);
                q = end;
            }
        }
        if (q == std::string::npos) {
            ++p;
            continue;
        }
        out.append(text, copied, p - copied);
        out += matched;
        copied = p = q;
    }
    return out.append(text, copied, std::string::npos);
}

// A line starts at the text's start and after a line feed or a carriage return.
bool line_start(const std::string& text, std::size_t p) { return p == 0 || text[p - 1] == '\n' || text[p - 1] == '\r'; }

bool line_end(const std::string& text, std::size_t p) { return p == text.size() || text[p] == '\n' || text[p] == '\r'; }

// What a line-anchored rule makes of the match at p (a line start), with its
// end; nothing when none starts there.
using LineRule = std::optional<std::pair<std::string, std::size_t>> (*)(const std::string&, std::size_t);

std::string masked_by(const std::string& text, LineRule rule) {
    std::string out;
    std::size_t copied = 0;
    for (std::size_t p = 0; p <= text.size(); ++p) {
        if (!line_start(text, p)) continue;
        const auto match = rule(text, p);
        if (!match) continue;
        out.append(text, copied, p - copied);
        out += match->first;
        copied = match->second;
        p = copied - 1;
    }
    return out.append(text, copied, std::string::npos);
}

// The summary line: the fourth field after the name (which ends in "(SA)")
// is the mean run time.
std::optional<std::pair<std::string, std::size_t>> summary_mean(const std::string& text, std::size_t p) {
    std::size_t q = text.find_first_of(",\n", p);
    if (q == std::string::npos || text[q] != ',' || q - p < 4 || text.compare(q - 4, 4, "(SA)") != 0)
        return std::nullopt;
    for (int field = 0; field < 3; ++field) {
        q = text.find_first_of(",\n", q + 1);
        if (q == std::string::npos || text[q] != ',') return std::nullopt;
    }
    const std::size_t end = number_end(text, q + 1, true);
    if (end == std::string::npos || end == text.size() || text[end] != ',') return std::nullopt;
    return std::make_pair(text.substr(p, q + 1 - p) + "<t>,", end + 1);
}

// A trace row: run, generation, seconds (three decimals), cost, feasible, event.
std::optional<std::pair<std::string, std::size_t>> trace_seconds(const std::string& text, std::size_t p) {
    const auto number_then = [&](std::size_t at, char next) -> std::size_t {
        const std::size_t end = number_end(text, at, false);
        return end == std::string::npos || end == text.size() || text[end] != next ? std::string::npos : end + 1;
    };
    std::size_t q = number_then(p, ',');
    if (q != std::string::npos) q = number_then(q, ',');
    if (q == std::string::npos) return std::nullopt;
    const std::size_t seconds = q;
    q = number_then(q, '.');
    if (q == std::string::npos || q + 3 > text.size() || !digit(text[q]) || !digit(text[q + 1]) || !digit(text[q + 2]))
        return std::nullopt;
    const std::size_t rest = q + 3;
    q = rest < text.size() && text[rest] == ',' ? number_then(rest + 1, ',') : std::string::npos;
    if (q == std::string::npos || q + 2 > text.size() || (text[q] != '0' && text[q] != '1') || text[q + 1] != ',')
        return std::nullopt;
    q += 2;
    for (const char* event : {"initial", "improved", "end"}) {
        const std::size_t size = std::char_traits<char>::length(event);
        if (text.compare(q, size, event) == 0 && line_end(text, q + size))
            return std::make_pair(text.substr(p, seconds - p) + "<t>" + text.substr(rest, q + size - rest), q + size);
    }
    return std::nullopt;
}

}  // namespace

std::string times_masked(const std::string& text) {
    constexpr Piece mask{nullptr, true, true};
    constexpr Piece whole{nullptr, false, true};
    static const std::vector<std::vector<Piece>> rules = {
        {{"every_time_spend[", false, false}, {nullptr, false, false}, {"]=", false, false}, mask},
        {{"Total_Time = ", false, false}, whole, {" 毫秒", false, false}},
        {{"Total_Time = ", false, false}, mask, {" 秒", false, false}},
        {{"avg once generation= ", false, false}, mask, {" 秒", false, false}},
        {{"time=", false, false}, mask, {",", false, false}},
        {{"Total_Time :, ", false, false}, whole, {", ms,Total_Time :, ", false, false}, mask, {", s,", false, false}},
        {{"avg once generation=, ", false, false}, mask, {", s", false, false}},
    };
    std::string out = text;
    for (const std::vector<Piece>& rule : rules) out = masked_by(out, rule);
    out = masked_by(out, summary_mean);
    return masked_by(out, trace_seconds);
}

std::vector<std::string> files_to_compare(const std::string& job_folder) {
    std::vector<std::string> files;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(job_folder, error); !error && it != fs::end(it);
         it.increment(error)) {
        if (!it->is_regular_file(error) || it->is_symlink(error)) continue;
        const std::string relative = fs::relative(it->path(), job_folder).generic_string();
        if (!kit_file(relative)) files.push_back(relative);
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::string first_difference(const std::string& stored, const std::string& rerun) {
    const std::vector<std::string> kept = files_to_compare(stored);
    const std::vector<std::string> made = files_to_compare(rerun);
    std::vector<std::string> all;
    std::set_union(kept.begin(), kept.end(), made.begin(), made.end(), std::back_inserter(all));
    for (const std::string& file : all) {
        if (!std::binary_search(kept.begin(), kept.end(), file))
            return file + ": made by the rerun, not in the campaign";
        if (!std::binary_search(made.begin(), made.end(), file))
            return file + ": in the campaign, not made by the rerun";
        const std::vector<std::string> a = lines_of(times_masked(contents(fs::path(stored) / file)));
        const std::vector<std::string> b = lines_of(times_masked(contents(fs::path(rerun) / file)));
        for (std::size_t k = 0; k < std::min(a.size(), b.size()); ++k)
            if (a[k] != b[k])
                return file + " line " + std::to_string(k + 1) + ": campaign " + shown(a[k]) + ", rerun " + shown(b[k]);
        if (a.size() != b.size())
            return file + ": the campaign's has " + std::to_string(a.size()) + " lines, the rerun's " +
                   std::to_string(b.size());
        // Whole lines the same, bytes not: a last line end or a carriage return.
        if (times_masked(contents(fs::path(stored) / file)) != times_masked(contents(fs::path(rerun) / file)))
            return file + ": the same lines, other line ends";
    }
    return {};
}

}  // namespace varno::kit
