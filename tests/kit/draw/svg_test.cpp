// The SVG writer: escaping, number formatting, and the guards that keep the
// markup well-formed whatever the drawing code asks for.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "kit/kit_run.h"
#include "results/draw/svg.h"

namespace varno::kit {

using namespace results;
namespace {

// Checks the exact text that xml_escaped, number and SvgWriter produce. Escaping runs as a table,
// one named case at a time. The document test sends values through both helpers and the writer,
// then passes the result to xmllint, so a wrong expected string cannot hide malformed output. The
// last test requires std::logic_error for unbalanced elements and unusable names.
struct EscapeCase {
    const char* name;
    std::string text;
    std::string escaped;
};

// googletest finds this by argument-dependent lookup, so it must stay in EscapeCase's namespace.
void PrintTo(const EscapeCase& c, std::ostream* os) { *os << c.name; }

class Escaping : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(Escaping, TextBecomesSafeXml) { EXPECT_EQ(xml_escaped(GetParam().text), GetParam().escaped); }

INSTANTIATE_TEST_SUITE_P(
    Svg, Escaping,
    ::testing::Values(EscapeCase{"plain", "A-n32-k5 cost 784", "A-n32-k5 cost 784"},
                      EscapeCase{"markup", "<a href=\"x\">R&D's</a>",
                                 "&lt;a href=&quot;x&quot;&gt;R&amp;D&apos;s&lt;/a&gt;"},
                      EscapeCase{"already_escaped_is_escaped_again", "&amp;", "&amp;amp;"},
                      EscapeCase{"control_characters",
                                 std::string("a\x01"
                                             "b\x1f"
                                             "c\x7f",
                                             6),
                                 "a?b?c?"},
                      EscapeCase{"tab_and_line_ends_kept", "a\tb\nc\r", "a\tb\nc\r"},
                      EscapeCase{"utf8_kept", "Zürich 最佳 \xF0\x9F\x9A\x9A", "Zürich 最佳 \xF0\x9F\x9A\x9A"},
                      EscapeCase{"latin1_byte", "Z\xFCrich", "Z?rich"},
                      EscapeCase{"cut_sequence", "ab\xE6\x9C", "ab??"}, EscapeCase{"overlong_slash", "\xC0\xAF", "??"},
                      EscapeCase{"surrogate", "\xED\xA0\x80", "???"},
                      EscapeCase{"non_character", "\xEF\xBF\xBF", "???"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(Svg, NumbersHaveAtMostTwoDecimalsAndNoTrailingZeros) {
    // 1.005 is stored slightly below that value, so it rounds down to 1.00 and prints "1"; -0.001
    // must lose its sign along with its digits.
    const std::pair<double, const char*> cases[] = {
        {0, "0"},          {12, "12"},   {3.5, "3.5"},  {-0.25, "-0.25"},
        {1.005, "1"},      {2.999, "3"}, {-0.001, "0"}, {1234567.891, "1234567.89"},
        {0.1 + 0.2, "0.3"}};
    for (const auto& [value, text] : cases) EXPECT_EQ(number(value), text) << value;
}

TEST(Svg, DocumentNestsAndEscapesAndParses) {
    SvgWriter svg(100, 50.5);
    svg.open("g", {{"id", "a\"b"}});
    svg.leaf("circle", {{"cx", number(1.5)}, {"cy", "2"}, {"r", "3"}});
    svg.text_element("text", {{"x", "0"}}, "1 < 2 & \"q\"");
    svg.close();
    const std::string doc = svg.finish();
    EXPECT_EQ(doc,
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"50.5\" viewBox=\"0 0 100 50.5\">\n"
              "  <g id=\"a&quot;b\">\n"
              "    <circle cx=\"1.5\" cy=\"2\" r=\"3\"/>\n"
              "    <text x=\"0\">1 &lt; 2 &amp; &quot;q&quot;</text>\n"
              "  </g>\n"
              "</svg>\n");
    testing::ScratchDir dir;
    testing::write_file(dir / "doc.svg", doc);
    std::string errors;
    EXPECT_TRUE(testing::well_formed_xml(dir / "doc.svg", &errors)) << errors;
}

TEST(Svg, MisuseIsRefusedInsteadOfWritingBrokenMarkup) {
    {
        SvgWriter svg(1, 1);
        svg.open("g");
        EXPECT_THROW(svg.finish(), std::logic_error) << "an element left open";
    }
    {
        SvgWriter svg(1, 1);
        // With no open() before it, this close() ends the root <svg> and must not throw; the next
        // has nothing left to end.
        svg.close();
        EXPECT_THROW(svg.close(), std::logic_error) << "closing more than was opened";
    }
    // "é" is legal in an XML name, so the writer is held to a stricter rule than XML's.
    for (const char* bad : {"", "1g", "a b", "a>", "g\"", "é"}) {
        SvgWriter svg(1, 1);
        EXPECT_THROW(svg.leaf(bad), std::logic_error) << "tag '" << bad << "'";
        // The tag is valid here, so only the attribute name can cause the throw.
        EXPECT_THROW(svg.leaf("g", {{bad, "v"}}), std::logic_error) << "attribute '" << bad << "'";
    }
}

}  // namespace
}  // namespace varno::kit
