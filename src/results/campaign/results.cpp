/*
 * Turns summary lines into result rows and writes the rows as CSV and as a Markdown report.
 * result_row joins a job, its line and the best-known value, which best_known_value finds in the
 * instance or its solution file. Values such as best and mean stay text all the way, so they
 * appear as the job wrote them; they become numbers only to compute the gap. row_cells feeds both
 * tables, which therefore show the same columns.
 */
#include "results/campaign/results.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "results/records/input_error.h"
#include "results/records/summary_line.h"
#include "results/records/text_lines.h"

namespace varno::results {

namespace {

// The whole text must be used up: 784 passes, 784x does not. Empty text is refused first, because
// strtod would stop at its start, which is also its end. value may be changed even when the answer
// is false.
bool is_number(const std::string& text, double& value) {
    if (text.empty()) return false;
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return end == text.c_str() + text.size();
}

// The number at the start of text after an optional ':' and blanks, as written.
std::string leading_number(std::string_view text) {
    // From " : 784.5)" the blanks and the colon go, the scan stops at the bracket and 784.5 is
    // left. A minus counts only in front. The scan lets several points through, so 1.2.3 is taken
    // whole and then refused by is_number, giving empty text.
    text = trimmed(text);
    if (!text.empty() && text.front() == ':') text = trimmed(text.substr(1));
    std::size_t end = 0;
    while (end < text.size() &&
           (std::isdigit(static_cast<unsigned char>(text[end])) || text[end] == '.' || (end == 0 && text[end] == '-')))
        ++end;
    const std::string number(text.substr(0, end));
    double ignored = 0;
    return is_number(number, ignored) ? number : std::string();
}

// Searches only the comment lines ahead of the coordinates. In "COMMENT: (Optimal value: 784)" the
// text after the key is ": 784)", which gives 784. The first key found ends the search, even when
// no number follows it.
std::string value_in_comment(const std::string& instance) {
    for (const std::string& line : read_lines(instance)) {
        if (starts_with_nocase(trimmed(line), "NODE_COORD_SECTION")) break;
        if (!starts_with_nocase(trimmed(line), "COMMENT")) continue;
        for (const std::string_view key : {"optimal value", "best value"}) {
            const std::size_t at = find_nocase(line, key);
            if (at != std::string::npos) return leading_number(std::string_view(line).substr(at + key.size()));
        }
    }
    return {};
}

std::string cost_in_solution(const std::string& solution) {
    if (!std::filesystem::is_regular_file(solution)) return {};
    // The first line that starts with cost decides: "Cost 784" loses its first 4 characters and
    // gives 784.
    for (const std::string& line : read_lines(solution))
        if (starts_with_nocase(trimmed(line), "cost")) return leading_number(trimmed(line).substr(4));
    return {};
}

std::string markdown_cell(const std::string& text) {
    std::string out;
    for (char ch : text) {
        // A bare | would end the cell, and the other characters could start emphasis, a link, a
        // tag or code. The backslash is escaped as well, or it would act on the character after
        // it.
        if (ch == '|' || ch == '\\' || ch == '*' || ch == '[' || ch == ']' || ch == '<' || ch == '`') out += '\\';
        out += ch;
    }
    return out;
}

std::string url_path(const std::string& path) {
    static const char* const hex = "0123456789ABCDEF";
    std::string out;
    // The byte must be unsigned: isalnum is undefined for negative values, and the shift would
    // give a negative index into hex.
    for (unsigned char ch : path) {
        // Slashes stay, so the folders of the path remain. A space, byte 0x20, becomes %20; a
        // character of several bytes is encoded byte by byte.
        if (std::isalnum(ch) || ch == '-' || ch == '.' || ch == '_' || ch == '~' || ch == '/') {
            out += static_cast<char>(ch);
        } else {
            out += '%';
            out += hex[ch >> 4];
            out += hex[ch & 15];
        }
    }
    return out;
}

// escape is false for cells that are Markdown already, such as a link. The caller must then escape
// the plain ones itself.
void add_table_row(std::string& text, const std::vector<std::string>& cells, bool escape = true) {
    text += '|';
    for (const std::string& cell : cells) {
        text += ' ';
        text += escape ? markdown_cell(cell) : cell;
        text += " |";
    }
    text += '\n';
}

void add_table_head(std::string& text, const std::vector<std::string>& columns) {
    add_table_row(text, columns);
    text += '|';
    // One group per column after the leading bar: three columns give |---|---|---|.
    for (std::size_t k = 0; k < columns.size(); ++k) text += "---|";
    text += '\n';
}

// The order must match the names in results_header, which both writers print above these cells.
std::vector<std::string> row_cells(const ResultRow& row) {
    return {row.instance,
            std::to_string(row.technique),
            row.best,
            row.mean,
            row.worst,
            row.bks,
            row.gap_percent,
            row.mean_run_seconds,
            row.feasible ? "yes" : "no",
            std::to_string(row.transfer_customers),
            std::to_string(row.transfer_cars)};
}

}  // namespace

// Only text with a comma, a quote or a line feed is quoted, and quotes inside are doubled: a"b,c
// becomes "a""b,c". Other text goes out unchanged.
std::string csv_field(const std::string& text) {
    if (text.find_first_of(",\"\n") == std::string::npos) return text;
    std::string out = "\"";
    for (char ch : text) out += ch == '"' ? std::string("\"\"") : std::string(1, ch);
    return out + "\"";
}

std::string state_text(const UnfinishedJob& job) {
    const std::string& detail = job.detail;
    // A failed job shows its detail in any case; the states after it add one only when there is
    // one, such as "interrupted: starts afresh".
    switch (job.state) {
        case JobState::failed: return "failed: " + detail;
        case JobState::queued: return detail.empty() ? "queued" : "queued (" + detail + ")";
        case JobState::running: return detail.empty() ? "running" : "running (" + detail + ")";
        case JobState::interrupted: return detail.empty() ? "interrupted" : "interrupted: " + detail;
        case JobState::not_started: break;
    }
    return "not started";
}

// A value stated in the instance's own comment goes before the cost in NAME.sol. The result is
// empty when neither gives a number.
std::string best_known_value(const CampaignJob& job) {
    const std::string stated = value_in_comment(job.instance);
    if (!stated.empty()) return stated;
    const std::filesystem::path instance(job.instance);
    return cost_in_solution((instance.parent_path() / (job.name + ".sol")).string());
}

// A best of 105 against 100 gives 5.00, and one of 98 gives -2.00. The result is empty when either
// text is not a number or when bks is 0, which cannot be divided by.
std::string gap_percent(const std::string& best, const std::string& bks) {
    double b = 0;
    double k = 0;
    if (!is_number(best, b) || !is_number(bks, k) || k == 0) return {};
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", 100.0 * (b - k) / k);
    // A gap that rounds to nothing is no gap, whichever side it lies on.
    if (std::string_view(text) == "-0.00") return "0.00";
    return text;
}

ResultRow result_row(const CampaignJob& job, const std::string& summary_line, const std::string& path,
                     const std::string& bks) {
    // Runs before the line is cut up below, so a line that does not read as a summary throws here.
    const SummaryLine parsed = parse_summary_line(summary_line, path, 0);
    const std::size_t label_end = summary_line.find("(SA),");
    // The 5 skips "(SA)," itself, so field 0 is the best value, followed by mean, worst and run
    // time. They are taken from the raw text rather than from parsed, which keeps their digits as
    // written.
    const std::vector<std::string_view> fields =
        split_fields(std::string_view(summary_line).substr(label_end + 5), ',');
    ResultRow row;
    row.instance = job.name;
    row.technique = job.technique;
    row.best = std::string(fields[0]);
    row.mean = std::string(fields[1]);
    row.worst = std::string(fields[2]);
    row.mean_run_seconds = std::string(fields[3]);
    row.bks = bks;
    row.gap_percent = gap_percent(row.best, bks);
    row.feasible = parsed.stated_feasible;
    row.transfer_customers = static_cast<int>(parsed.solution.transfer_customers.size());
    // A line that gives no number of transfer cars counts as 0.
    row.transfer_cars = parsed.solution.transfer_cars.value_or(0);
    return row;
}

std::string results_csv(const std::vector<ResultRow>& rows) {
    std::string text = results_header;
    text += '\n';
    for (const ResultRow& row : rows) {
        const std::vector<std::string> cells = row_cells(row);
        for (std::size_t k = 0; k < cells.size(); ++k) {
            if (k > 0) text += ',';
            text += csv_field(cells[k]);
        }
        text += '\n';
    }
    return text;
}

std::string results_markdown(const std::vector<ResultRow>& rows, const std::vector<InstanceBest>& bests,
                             const std::vector<UnfinishedJob>& unfinished) {
    std::vector<std::string> columns;
    // The column names come from the CSV header, so a column added there shows up here too, and
    // row_cells must then supply its cell.
    for (const std::string_view name : split_fields(results_header, ',')) columns.emplace_back(name);
    std::string text = "# Campaign results\n\n";
    add_table_head(text, columns);
    for (const ResultRow& row : rows) add_table_row(text, row_cells(row));

    text += "\n## Best technique per instance\n\n";
    add_table_head(text, {"instance", "technique", "best", "bks", "gap_percent", "map"});
    // Each entry's row must point to a row that is still alive, as it is followed without a check.
    for (const InstanceBest& best : bests) {
        const ResultRow& row = *best.row;
        std::string map = "none";
        if (!best.map_link.empty()) {
            // The label is escaped as Markdown and the target encoded as a URL, since each has its
            // own special characters: a space in the path would end the target.
            map = "[";
            map += markdown_cell(row.instance);
            map += ".svg](";
            map += url_path(best.map_link);
            map += ')';
        }
        // Cells are escaped one by one here, because escaping the map cell would turn its link
        // into plain text.
        add_table_row(text,
                      {markdown_cell(row.instance), std::to_string(row.technique), markdown_cell(row.best),
                       markdown_cell(row.bks), markdown_cell(row.gap_percent), map},
                      false);
    }

    std::string failed;
    std::string pending;
    // One pass fills both lists, so each keeps the order of unfinished.
    for (const UnfinishedJob& job : unfinished) {
        const bool failure = job.state == JobState::failed;
        std::string& list = failure ? failed : pending;
        list += "- ";
        list += markdown_cell(job.key);
        list += ": ";
        // Under the heading for failed jobs the reason stands alone; a pending job needs its state
        // spelled out, as in "running" or "not started".
        list += markdown_cell(failure ? job.detail : state_text(job));
        list += '\n';
    }
    // A heading appears only when its list has entries, so a campaign with every job finished ends
    // after the table of best techniques.
    if (!failed.empty()) {
        text += "\n## Failed jobs\n\n";
        text += failed;
    }
    if (!pending.empty()) {
        text += "\n## Jobs not finished yet\n\n";
        text += pending;
    }
    return text;
}

}  // namespace varno::results
