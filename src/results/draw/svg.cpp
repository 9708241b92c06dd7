/*
 * Builds an SVG document as text in one string, with a stack of open tags that sets the
 * indentation and supplies the end tags. The constructor opens the root, elements are appended in
 * call order, and finish closes the root and hands the text over. Misnested calls and bad names
 * throw std::logic_error, while malformed bytes in text and attribute values become question
 * marks.
 */
#include "results/draw/svg.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace varno::results {

namespace {

bool name_start(char ch) { return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || ch == '_' || ch == ':'; }

bool name_char(char ch) { return name_start(ch) || (ch >= '0' && ch <= '9') || ch == '-' || ch == '.'; }

// Tag and attribute names are written as given, so they are restricted to the
// plain ASCII subset of XML names.
void check_name(std::string_view name) {
    bool ok = !name.empty() && name_start(name[0]);
    for (char ch : name) ok = ok && name_char(ch);
    if (!ok) throw std::logic_error("svg: bad name '" + std::string(name) + "'");
}

// Length of the well-formed UTF-8 sequence starting at text[i], or 0.
std::size_t utf8_length(std::string_view text, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    std::size_t n = 0;
    unsigned long code = 0;
    // Continuation bytes, 0xC0, 0xC1 and bytes from 0xF5 up cannot start a sequence; they reach
    // the last branch.
    if (lead >= 0xC2 && lead <= 0xDF) {
        n = 2;
        code = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        n = 3;
        code = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        n = 4;
        code = lead & 0x07u;
    } else {
        return 0;
    }
    if (i + n > text.size()) return 0;
    for (std::size_t k = 1; k < n; ++k) {
        if ((byte(i + k) & 0xC0u) != 0x80u) return 0;
        // Each continuation byte adds six bits: C3 A9 gives 3 shifted left by six, plus 0x29,
        // which is 0xE9.
        code = (code << 6) | (byte(i + k) & 0x3Fu);
    }
    // Overlong forms, surrogates and the two non-characters XML excludes.
    const unsigned long least[] = {0, 0, 0x80, 0x800, 0x10000};
    // least is indexed by sequence length. E0 80 80 decodes to 0, under the 0x800 that three bytes
    // need, so it is refused.
    if (code < least[n] || (code >= 0xD800 && code <= 0xDFFF) || code == 0xFFFE || code == 0xFFFF || code > 0x10FFFF)
        return 0;
    return n;
}

}  // namespace

std::string xml_escaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const char ch = text[i];
        const auto u = static_cast<unsigned char>(ch);
        if (u < 0x80) {
            switch (ch) {
                case '&': out += "&amp;"; break;
                case '<': out += "&lt;"; break;
                case '>': out += "&gt;"; break;
                case '"': out += "&quot;"; break;
                case '\'': out += "&apos;"; break;
                // XML 1.0 allows no control characters below 0x20 but tab, line feed and carriage
                // return, not even escaped.
                default: out += (u < 0x20 && ch != '\t' && ch != '\n' && ch != '\r') || u == 0x7F ? '?' : ch;
            }
            ++i;
            continue;
        }
        const std::size_t n = utf8_length(text, i);
        if (n == 0) {
            out += '?';
            ++i;
        } else {
            out.append(text.substr(i, n));
            i += n;
        }
    }
    return out;
}

std::string number(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", value);
    std::string s = text;
    const std::size_t dot = s.find('.');
    // Zeros are stripped only back to the dot, so 100.00 becomes 100 and 2.50 becomes 2.5. A value
    // such as -0.001 prints as -0.00 and ends as "-0", which the last test turns into 0.
    if (dot != std::string::npos) {
        while (s.back() == '0') s.pop_back();
        if (s.back() == '.') s.pop_back();
    }
    if (s == "-0") s = "0";
    return s;
}

SvgWriter::SvgWriter(double width, double height) {
    out_ = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    open("svg", {{"xmlns", "http://www.w3.org/2000/svg"},
                 {"width", number(width)},
                 {"height", number(height)},
                 {"viewBox", "0 0 " + number(width) + " " + number(height)}});
}

void SvgWriter::start_tag(std::string_view tag, const std::vector<Attribute>& attributes) {
    // close does not lower depth_, so an empty stack with a positive depth_ means the root has
    // been closed. The root itself passes because depth_ is still 0.
    if (open_.empty() && depth_ > 0) throw std::logic_error("svg: element after the root was closed");
    check_name(tag);
    out_.append(static_cast<std::size_t>(2 * open_.size()), ' ');
    out_ += '<';
    out_ += tag;
    for (const Attribute& a : attributes) {
        check_name(a.name);
        out_ += ' ';
        out_ += a.name;
        out_ += "=\"";
        out_ += xml_escaped(a.value);
        out_ += '"';
    }
}

void SvgWriter::open(std::string_view tag, const std::vector<Attribute>& attributes) {
    start_tag(tag, attributes);
    out_ += ">\n";
    open_.emplace_back(tag);
    ++depth_;
}

void SvgWriter::close() {
    if (open_.empty()) throw std::logic_error("svg: close without an open element");
    // Copied, because pop_back destroys the stack's own string. Popping before indenting lines the
    // end tag up with its start tag.
    const std::string tag = open_.back();
    open_.pop_back();
    out_.append(static_cast<std::size_t>(2 * open_.size()), ' ');
    out_ += "</" + tag + ">\n";
}

void SvgWriter::leaf(std::string_view tag, const std::vector<Attribute>& attributes) {
    start_tag(tag, attributes);
    out_ += "/>\n";
}

// Stays on one line, since added line breaks or indentation would become part of the element's
// text.
void SvgWriter::text_element(std::string_view tag, const std::vector<Attribute>& attributes, std::string_view text) {
    start_tag(tag, attributes);
    out_ += '>';
    out_ += xml_escaped(text);
    out_ += "</";
    out_ += tag;
    out_ += ">\n";
}

std::string SvgWriter::finish() {
    // Exactly the root may remain, and it is closed here, so callers must close what they opened
    // but not the root.
    if (open_.size() != 1) throw std::logic_error("svg: finish with elements still open");
    close();
    std::string done;
    // The swap moves the text out without copying it and leaves the writer empty.
    done.swap(out_);
    return done;
}

}  // namespace varno::results
