// The box plot of the report: quartiles by linear interpolation, whiskers to
// the farthest values within 1.5 box lengths, the values beyond as circles.

#include "kit/draw/box_plot.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace varno::kit {
namespace {

using ::testing::HasSubstr;

// Six values on an axis from 0 to 100 (one unit is 5.06 px from x = 110):
// quartiles 12.5 and 37.5, median 25, whiskers from 0 to 40, and 100 beyond
// them; a series without values keeps its row and label only.
TEST(BoxPlot, DrawsQuartilesWhiskersAndTheValuesBeyond) {
    const std::string svg =
        draw_box_plot({{"SA", {40, 0, 100, 20, 10, 30}, 1}, {"none", {}, 2}}, std::nullopt, "", "t");
    EXPECT_EQ(
        svg,
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"640\" height=\"148\" viewBox=\"0 0 640 148\">\n"
        "  <rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n"
        "  <g font-family=\"sans-serif\" font-size=\"12\" fill=\"#333333\">\n"
        "    <text x=\"110\" y=\"22\" font-size=\"14\" font-weight=\"bold\">t</text>\n"
        "    <g id=\"axis\" stroke=\"#dddddd\">\n"
        "      <line x1=\"110\" x2=\"110\" y1=\"40\" y2=\"108\"/>\n"
        "      <text x=\"110\" y=\"124\" text-anchor=\"middle\" stroke=\"none\">0</text>\n"
        "      <line x1=\"211.2\" x2=\"211.2\" y1=\"40\" y2=\"108\"/>\n"
        "      <text x=\"211.2\" y=\"124\" text-anchor=\"middle\" stroke=\"none\">20</text>\n"
        "      <line x1=\"312.4\" x2=\"312.4\" y1=\"40\" y2=\"108\"/>\n"
        "      <text x=\"312.4\" y=\"124\" text-anchor=\"middle\" stroke=\"none\">40</text>\n"
        "      <line x1=\"413.6\" x2=\"413.6\" y1=\"40\" y2=\"108\"/>\n"
        "      <text x=\"413.6\" y=\"124\" text-anchor=\"middle\" stroke=\"none\">60</text>\n"
        "      <line x1=\"514.8\" x2=\"514.8\" y1=\"40\" y2=\"108\"/>\n"
        "      <text x=\"514.8\" y=\"124\" text-anchor=\"middle\" stroke=\"none\">80</text>\n"
        "      <line x1=\"616\" x2=\"616\" y1=\"40\" y2=\"108\"/>\n"
        "      <text x=\"616\" y=\"124\" text-anchor=\"middle\" stroke=\"none\">100</text>\n"
        "    </g>\n"
        "    <text x=\"363\" y=\"142\" text-anchor=\"middle\">cost of each run</text>\n"
        "    <g id=\"boxes\">\n"
        "      <g class=\"box\">\n"
        "        <text x=\"102\" y=\"61\" text-anchor=\"end\">SA</text>\n"
        "        <line x1=\"110\" x2=\"312.4\" y1=\"57\" y2=\"57\" stroke=\"#ff7f0e\"/>\n"
        "        <line x1=\"110\" x2=\"110\" y1=\"51.9\" y2=\"62.1\" stroke=\"#ff7f0e\"/>\n"
        "        <line x1=\"312.4\" x2=\"312.4\" y1=\"51.9\" y2=\"62.1\" stroke=\"#ff7f0e\"/>\n"
        "        <rect x=\"173.25\" y=\"46.8\" width=\"126.5\" height=\"20.4\" fill=\"#ff7f0e\" fill-opacity=\"0.25\" "
        "stroke=\"#ff7f0e\"/>\n"
        "        <line x1=\"236.5\" x2=\"236.5\" y1=\"46.8\" y2=\"67.2\" stroke=\"#ff7f0e\" stroke-width=\"2.5\"/>\n"
        "        <circle cx=\"616\" cy=\"57\" r=\"3\" fill=\"none\" stroke=\"#ff7f0e\"/>\n"
        "      </g>\n"
        "      <g class=\"box\">\n"
        "        <text x=\"102\" y=\"95\" text-anchor=\"end\">none</text>\n"
        "      </g>\n"
        "    </g>\n"
        "  </g>\n"
        "</svg>\n");
}

// Every value the same: the axis reaches a step either side, the box stands in
// the middle, and the reference line and its label are drawn there too.
TEST(BoxPlot, CentresValuesThatAreAllTheSame) {
    const std::string svg = draw_box_plot({{"flat", {7, 7, 7}, 0}}, 7.0, "optimum", "t");
    EXPECT_THAT(svg, HasSubstr(">6</text>"));
    EXPECT_THAT(svg, HasSubstr(">8</text>"));
    EXPECT_THAT(svg, HasSubstr("<rect x=\"363\" y=\"46.8\" width=\"1\" height=\"20.4\""));
    EXPECT_THAT(svg, HasSubstr("<line id=\"reference\" x1=\"363\" x2=\"363\" y1=\"34\" y2=\"74\""));
    EXPECT_THAT(svg, HasSubstr("<text x=\"367\" y=\"32\" font-size=\"11\">optimum</text>"));
}

}  // namespace
}  // namespace varno::kit
