#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace varno::results {

// One attribute of an element. The value is raw text: the writer escapes it.
struct Attribute {
    std::string_view name;
    std::string value;
};

// Builds an SVG document as text. Elements are opened and closed through the
// writer only, names are checked, and every text and attribute value is
// escaped, so whatever file names or labels the drawing carries, the result
// stays well-formed XML. Closing more than was opened, or finishing with an
// element still open, is a programming error (std::logic_error).
class SvgWriter {
public:
    // Starts the document with the root <svg> element of the given size in
    // user units (the viewBox matches, so the picture scales as a whole).
    SvgWriter(double width, double height);

    void open(std::string_view tag, const std::vector<Attribute>& attributes = {});
    void close();
    // An element without content: <tag .../>.
    void leaf(std::string_view tag, const std::vector<Attribute>& attributes = {});
    // An element holding only text: <tag ...>text</tag>.
    void text_element(std::string_view tag, const std::vector<Attribute>& attributes, std::string_view text);

    // Closes the root element and hands the document over.
    std::string finish();

private:
    void start_tag(std::string_view tag, const std::vector<Attribute>& attributes);

    std::string out_;
    std::vector<std::string> open_;
    int depth_ = 0;
};

// Text escaped for element content or a quoted attribute value: &, <, >, "
// and ' become references; characters XML does not allow (control characters
// other than tab and line ends) and bytes that are not UTF-8 become '?'.
std::string xml_escaped(std::string_view text);

// A coordinate or length with at most two decimals and no trailing zeros
// ("12", "3.5", "-0.25"); the same value always gives the same text.
std::string number(double value);

}  // namespace varno::results
