/*
 * Turns study statistics into LaTeX source, built up as one string from top to bottom. latex_table
 * writes the cost table and its Friedman line, then appends the primal integral table, which is
 * empty when there are no such values. Both tables take their columns from the same techniques
 * vector and look each one up by number in the instance's own list, so a technique missing there
 * still fills its cells. Names and reasons pass through latex_escaped, which may emit a command
 * that latex_table has to define before the first tabular.
 */
#include "kit/report/latex_table.h"

#include <algorithm>
#include <cstdio>

namespace varno::kit {

using namespace results;

namespace {

// The buffer bounds the result: snprintf cuts a longer number to 63 characters.
std::string formatted(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// The lowest value of the column among the techniques that finished.
double lowest(const InstanceStats& instance, double TechniqueStats::*column) {
    // Starting from front() requires an instance with at least one technique. The member pointer
    // lets the same loop serve both min and mean.
    double low = instance.techniques.front().*column;
    for (const TechniqueStats& t : instance.techniques) low = std::min(low, t.*column);
    return low;
}

// A null t stands for a technique without figures. Bold is decided on the unrounded values, so
// with means 10.01 and 10.04 both cells print 10.0 but only the first is bold; exact ties are all
// bold.
std::string cell(const TechniqueStats* t, double TechniqueStats::*column, double low, const char* format) {
    if (t == nullptr) return "--";
    const std::string text = formatted(format, t->*column);
    return t->*column == low ? "\\textbf{" + text + "}" : text;
}

// The mean primal integral per instance and technique, the lowest in bold.
std::string primal_integral_table(const StudyStats& stats, const std::vector<int>& techniques) {
    const ValuesStats& pi = stats.primal_integral;
    if (pi.instances.empty()) return "";
    std::string text = "\n% The mean primal integral per instance and technique (lower is better).\n\\begin{tabular}{l";
    for (std::size_t j = 0; j < techniques.size(); ++j) text += "r";
    text += "}\n\\toprule\nInstance";
    for (const int t : techniques) text += " & PI " + std::to_string(t);
    text += " \\\\\n\\midrule\n";
    for (const InstanceValues& instance : pi.instances) {
        text += latex_escaped(instance.instance);
        // As in lowest, the list must not be empty, and the minimum covers all its entries,
        // whether or not they have a column.
        double low = instance.techniques.front().mean;
        for (const ValueStats& t : instance.techniques) low = std::min(low, t.mean);
        for (const int technique : techniques) {
            const ValueStats* found = nullptr;
            for (const ValueStats& t : instance.techniques)
                if (t.technique == technique) found = &t;
            if (found == nullptr) {
                text += " & --";
                continue;
            }
            const std::string value = formatted("%.3f", found->mean);
            text += " & " + (found->mean == low ? "\\textbf{" + value + "}" : value);
        }
        text += " \\\\\n";
    }
    text += "\\bottomrule\n\\end{tabular}\n\n";
    const ValueComparison& c = pi.comparison;
    if (c.friedman.made())
        text += "Friedman test on the primal integral over " + std::to_string(c.instances.size()) +
                " instances: $\\chi^2_{" + std::to_string(techniques.size() - 1) +
                "} = " + formatted("%.3f", c.friedman.statistic) + "$, $p = " + formatted("%.3g", c.friedman.p_value) +
                "$.\n";
    else
        text += "Friedman test on the primal integral not made: " + latex_escaped(c.friedman.why_not) + ".\n";
    return text;
}

}  // namespace

namespace {

// The command a table writes a character with that pdflatex's fonts may not
// have: the character itself under a Unicode engine (xelatex, lualatex),
// else its code point, so that the table compiles with any engine and
// preamble. Defined at the top of a table that needs it.
constexpr const char* code_point_command =
    "\\providecommand{\\varnocodepoint}[1]{\\ifdefined\\Uchar\\Uchar\"#1\\relax\\else\\texttt{U+#1}\\fi}\n";

// The code point of the UTF-8 sequence at text[at], and its length; U+FFFD
// and one byte for a byte that starts no well-formed sequence.
char32_t next_code_point(const std::string& text, std::size_t at, std::size_t& length) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(at);
    // The lead byte gives the length, and the mask below keeps its payload bits. For C3 A9 the
    // length is 2 and code starts at 3; the second byte adds 29 hex, giving (3 << 6) | 29 hex =
    // E9.
    length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    char32_t code = length == 4 ? lead & 0x07u : length == 3 ? lead & 0x0Fu : lead & 0x1Fu;
    // Leads C0 and C1 could only start overlong forms, and those above F4 only codes past 10FFFF.
    // The size check comes before the loop so that a sequence cut off at the end of the text is
    // not read past it.
    bool well_formed = lead >= 0xC2 && lead <= 0xF4 && at + length <= text.size();
    for (std::size_t k = 1; well_formed && k < length; ++k) {
        well_formed = (byte(at + k) & 0xC0u) == 0x80u;
        code = (code << 6) | (byte(at + k) & 0x3Fu);
    }
    // Indexed by length: the smallest code that needs that many bytes. E0 80 80 decodes to 0,
    // below 0x800, and is refused as overlong; surrogates are refused too.
    static constexpr char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (!well_formed || code < least[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        // Consuming a single byte keeps the caller advancing and lets it try again at the next
        // one. A lone E2 82 at the end thus gives U+FFFD twice.
        length = 1;
        return 0xFFFD;
    }
    return code;
}

// Must test the same range as latex_escaped, or a name could use \varnocodepoint in a table that
// does not define it.
bool needs_code_points(const std::string& text) {
    for (const char ch : text) {
        const auto byte = static_cast<unsigned char>(ch);
        if (byte < 0x20 || byte >= 0x7F) return true;
    }
    return false;
}

}  // namespace

std::string latex_escaped(const std::string& text) {
    std::string out;
    for (std::size_t at = 0; at < text.size();) {
        const char ch = text[at];
        const auto byte = static_cast<unsigned char>(ch);
        if (byte < 0x20 || byte >= 0x7F) {
            std::size_t length = 1;
            // Control bytes and 7F are their own code points; only bytes from 80 up need decoding.
            // A tab becomes \varnocodepoint{0009}. The hex digits must be upper case, since TeX's
            // " notation accepts no others.
            const char32_t code = byte >= 0x80 ? next_code_point(text, at, length) : byte;
            char hex[16];
            std::snprintf(hex, sizeof hex, "%04X", static_cast<unsigned>(code));
            out += std::string("\\varnocodepoint{") + hex + "}";
            at += length;
            continue;
        }
        ++at;
        switch (ch) {
            // The empty braces end the command name, so that letters or spaces following it in the
            // text are not swallowed.
            case '\\': out += "\\textbackslash{}"; break;
            case '~': out += "\\textasciitilde{}"; break;
            case '^': out += "\\textasciicircum{}"; break;
            case '&':
            case '%':
            case '$':
            case '#':
            case '_':
            case '{':
            case '}':
                out += '\\';
                out += ch;
                break;
            default: out += ch;
        }
    }
    return out;
}

std::string latex_table(const StudyStats& stats, const std::vector<int>& techniques) {
    std::string text = "% Made by varno-kit report; needs \\usepackage{booktabs}.\n";
    bool code_points = false;
    // Both lists are scanned because the second table has its own instances but relies on the
    // definition made here.
    for (const InstanceStats& instance : stats.instances) code_points = code_points || needs_code_points(instance.instance);
    for (const InstanceValues& instance : stats.primal_integral.instances)
        code_points = code_points || needs_code_points(instance.instance);
    if (code_points) text += code_point_command;
    text += "\\begin{tabular}{lr";
    for (std::size_t j = 0; j < techniques.size(); ++j) text += "rr";
    text += "}\n\\toprule\n &";
    for (const int t : techniques) text += " & \\multicolumn{2}{c}{Technique " + std::to_string(t) + "}";
    text += " \\\\\n";
    // Two columns, instance and BKS, come first, so technique j spans columns 3 + 2j to 4 + 2j:
    // the second one (j = 1) gets 5-6.
    for (std::size_t j = 0; j < techniques.size(); ++j)
        text += "\\cmidrule(lr){" + std::to_string(3 + 2 * j) + "-" + std::to_string(4 + 2 * j) + "}";
    text += "\nInstance & BKS";
    for (std::size_t j = 0; j < techniques.size(); ++j) text += " & Best & Mean";
    text += " \\\\\n\\midrule\n";
    for (const InstanceStats& instance : stats.instances) {
        text += latex_escaped(instance.instance) + " & " +
                (instance.best_known ? formatted("%.0f", *instance.best_known) : std::string("--"));
        // Taken over all techniques of the instance, so a lower value from one without a column
        // leaves the row without bold.
        const double low_best = lowest(instance, &TechniqueStats::min);
        const double low_mean = lowest(instance, &TechniqueStats::mean);
        for (const int technique : techniques) {
            const TechniqueStats* found = nullptr;
            for (const TechniqueStats& t : instance.techniques)
                if (t.technique == technique) found = &t;
            text += " & " + cell(found, &TechniqueStats::min, low_best, "%.0f") + " & " +
                    cell(found, &TechniqueStats::mean, low_mean, "%.1f");
        }
        text += " \\\\\n";
    }
    text += "\\bottomrule\n\\end{tabular}\n\n";
    const Comparison& c = stats.comparison;
    // The subscript is the test's degrees of freedom, one less than the number of techniques: 4
    // techniques give 3. The instance count comes from the comparison's own list, not from the
    // rows above.
    if (c.friedman.made())
        text += "Friedman test over " + std::to_string(c.instances.size()) + " instances: $\\chi^2_{" +
                std::to_string(techniques.size() - 1) + "} = " + formatted("%.3f", c.friedman.statistic) +
                "$, $p = " + formatted("%.3g", c.friedman.p_value) + "$.\n";
    else
        text += "Friedman test not made: " + latex_escaped(c.friedman.why_not) + ".\n";
    return text + primal_integral_table(stats, techniques);
}

std::string latex_provenance(const Provenance& p) {
    // Every line of a value a comment line of its own: a line end would end
    // the comment.
    const auto comment = [](const std::string& value) {
        std::string lines = "% ";
        // Carriage return and line feed each start a new comment line, so a CRLF pair leaves an
        // empty one between. Nothing is escaped, as TeX ignores what follows the percent sign.
        for (const char ch : value) lines += ch == '\n' || ch == '\r' ? std::string("\n% ") : std::string(1, ch);
        return lines + "\n";
    };
    std::string options;
    for (const std::string& word : p.varno_options) options += (options.empty() ? "" : " ") + word;
    std::string text = "% Provenance of the study (provenance.json), written " + p.written + ":\n";
    text += comment(p.varno_version);
    text += comment("host: " + p.architecture + ", " + p.system + ", " + p.libc);
    text += comment("varno options: " + options);
    for (const InputChecksum& input : p.inputs) text += comment("sha256 " + input.sha256 + "  " + input.path);
    return text;
}

}  // namespace varno::kit
