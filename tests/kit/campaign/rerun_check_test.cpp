// What a rerun must repeat: the measured times masked, every other byte kept,
// on lines of any length.

#include <gtest/gtest.h>

#include <string>

#include "kit/campaign/rerun_check.h"

namespace varno {
namespace {

TEST(TimesMasked, MasksTheTimesAndKeepsEveryOtherByte) {
    const struct {
        const char* text;
        const char* masked;
    } cases[] = {
        {"every_time_spend[12]=0.25 x", "every_time_spend[12]=<t> x"},
        {"Total_Time = 15 毫秒\nTotal_Time = 0.015 秒", "Total_Time = <t> 毫秒\nTotal_Time = <t> 秒"},
        {"avg once generation= 1.5 秒", "avg once generation= <t> 秒"},
        {"level=3,time=0.75,best_solution=450", "level=3,time=<t>,best_solution=450"},
        {"time=0.75 no comma", "time=0.75 no comma"},
        {"Total_Time :, 15, ms,Total_Time :, 0.015, s,", "Total_Time :, <t>, ms,Total_Time :, <t>, s,"},
        {"avg once generation=, 0.5, s", "avg once generation=, <t>, s"},
        // The summary line's mean run time, on a line of its own only.
        {"P-n16-k8(SA),450,451.5,460,0.123,x\nQ(SA),1,2,3,4,5", "P-n16-k8(SA),450,451.5,460,<t>,x\nQ(SA),1,2,3,<t>,5"},
        {"P-n16-k8(SB),450,451.5,460,0.123,x", "P-n16-k8(SB),450,451.5,460,0.123,x"},
        {"x P(SA),1,2,3,4,5\rP(SA),1,2,3,4,5", "x P(SA),1,2,3,<t>,5\rP(SA),1,2,3,<t>,5"},
        // A trace row's seconds: three decimals, a known event, to the line's end.
        {"1,2,0.123,450,1,improved\r\n3,4,12.345,500,0,end", "1,2,<t>,450,1,improved\r\n3,4,<t>,500,0,end"},
        {"1,2,0.1234,450,1,end\n1,2,0.123,450,2,end\n1,2,0.123,450,1,ended",
         "1,2,0.1234,450,1,end\n1,2,0.123,450,2,end\n1,2,0.123,450,1,ended"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(kit::times_masked(c.text), c.masked) << c.text;
}

// A stored file may hold a line of any length: masking it takes no stack per character.
TEST(TimesMasked, TakesALineOfAnyLength) {
    const std::string field(400000, 'a');
    const std::string text = field + "(SA),1,2,3,0.5," + field + "\n1,2,0.125," + std::string(400000, '7') + ",1,end";
    EXPECT_EQ(kit::times_masked(text),
              field + "(SA),1,2,3,<t>," + field + "\n1,2,<t>," + std::string(400000, '7') + ",1,end");
}

}  // namespace
}  // namespace varno
