// The step charts of the report's anytime part (gap over time, ECDF,
// performance profile): their SVG structure, one curve (and band) per
// series, staircases where the steps are, and the log time axis.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/draw/anytime_chart.h"
#include "kit/draw/ecdf_chart.h"
#include "kit/draw/performance_profile.h"
#include "kit/draw/step_plot.h"
#include "kit/kit_run.h"
#include "support/text.h"

namespace varno::kit {
namespace {

using results::Steps;
using testing::count_in_group;
using testing::xpath;

TEST(StepPlot, StaircasesAndBandsFollowTheSteps) {
    StepPlot plot;
    plot.x_low = 0;
    plot.x_high = 10;
    plot.y_low = 0;
    plot.y_high = 10;
    const Steps upper{{0, 2}, {5, 1}};
    const Steps lower{{0, 2}, {3, 0}};
    // The plot area spans x 78..630 and y 48..424: 55.2 and 37.6 per unit.
    EXPECT_EQ(staircase(plot, upper, 10), "78,236 188.4,236 188.4,386.4 630,386.4");
    EXPECT_EQ(band_points(plot, lower, upper, 10),
              "78,236 188.4,236 188.4,386.4 630,386.4 630,424 188.4,424 188.4,311.2 78,311.2");
    plot.log_x = true;
    plot.x_low = 0.01;
    // On a log axis a time below the axis's start is drawn at it.
    EXPECT_EQ(staircase(plot, Steps{{0, 0.1}, {4, 2}}, 10), "78,273.6 262,273.6 262,348.8 630,348.8");
}

TEST(AnytimeChart, OneBandAndOneMedianPerTechniqueOnALogTimeAxis) {
    const std::vector<GapSeries> series = {
        {"technique 1", 0, {{0, 0.004}, {10, 2}}, {{0, 0.004}, {10, 3}}, {{0, 0.004}, {10, 5}}},
        {"technique 2", 1, {{0, 0.05, 0.2}, {10, 4, 0}}, {{0, 0.05, 0.2}, {10, 6, 1}}, {{0, 0.05, 0.2}, {10, 7, 1.5}}},
        {"technique 3", 2, {{0}, {10}}, {{0}, {10}}, {{0}, {10}}},
    };
    testing::ScratchDir dir;
    testing::write_file(dir / "chart.svg", draw_anytime_chart(series, 1.5, "A: gap over time"));
    std::string errors;
    ASSERT_TRUE(testing::well_formed_xml(dir / "chart.svg", &errors)) << errors;
    EXPECT_EQ(count_in_group(dir / "chart.svg", "techniques", "g"), 3);
    for (const char* part : {"polygon'][@class='band'", "polyline'][@class='median'"})
        EXPECT_EQ(xpath(dir / "chart.svg", std::string("count(//*[@class='technique']/*[local-name()='") + part + "])"),
                  "3")
            << part;
    // The axis starts at the power of ten below the first positive time.
    EXPECT_EQ(xpath(dir / "chart.svg", "string(//*[@id='tick-labels']/*[1])"), "0.001");
    EXPECT_EQ(count_in_group(dir / "chart.svg", "tick-labels", "text"), 4 + 6);  // 0.001 to 1; gap 0 to 10
    // Technique 3 never left 10 %: a flat median at the top, from the left edge to the right.
    EXPECT_EQ(xpath(dir / "chart.svg", "string((//*[@class='median'])[3]/@points)"), "78,48 630,48");
    EXPECT_EQ(count_in_group(dir / "chart.svg", "legend", "text"), 3);
    EXPECT_THROW(draw_anytime_chart(series, 0, "no time"), std::logic_error);
}

TEST(EcdfAndProfile, OneStepLinePerTechnique) {
    const std::vector<StepSeries> reached = {{"technique 1", 0, {{0, 0.02, 0.5}, {0, 0.5, 1}}},
                                             {"technique 2", 1, {{0}, {0}}}};
    const std::vector<StepSeries> profile = {{"technique 1", 0, {{1, 1.2}, {0.5, 1}}}, {"technique 2", 1, {{1}, {1}}}};
    testing::ScratchDir dir;
    testing::write_file(dir / "ecdf.svg", draw_ecdf_chart(reached, 2, "ECDF"));
    testing::write_file(dir / "profile.svg", draw_performance_profile(profile, "Profile"));
    for (const char* file : {"ecdf.svg", "profile.svg"}) {
        std::string errors;
        EXPECT_TRUE(testing::well_formed_xml(dir / file, &errors)) << errors;
        EXPECT_EQ(count_in_group(dir / file, "techniques", "polyline"), 2) << file;
        EXPECT_EQ(count_in_group(dir / file, "legend", "text"), 2) << file;
    }
    EXPECT_EQ(xpath(dir / "ecdf.svg", "string(//*[@id='tick-labels']/*[1])"), "0.01");
    // The profile's first technique: half the instances at tau 1, all by 1.2.
    const std::vector<std::string> points =
        testing::split(xpath(dir / "profile.svg", "string((//*[@class='profile'])[1]/@points)"), " ");
    ASSERT_EQ(points.size(), 4u);
    EXPECT_EQ(points[0], "78,236");
    EXPECT_EQ(points[3].substr(points[3].find(',')), ",48");
    EXPECT_EQ(xpath(dir / "profile.svg", "string(//*[@id='tick-labels']/*[1])"), "1");
}

}  // namespace
}  // namespace varno::kit
