#include <gtest/gtest.h>

#include "model/rng.h"

namespace varno {
namespace {

TEST(Rng, SeedOneGivesTheClassicRuntimeSequence) {
    Rng rng;
    rng.seed(1);
    const int expected[] = {41, 18467, 6334, 26500, 19169};
    for (int v : expected) EXPECT_EQ(rng.draw(), v);
}

TEST(Rng, ReseedingRestartsTheSequenceAndDrawsStayInRange) {
    Rng rng(7);
    int first[100];
    for (int& v : first) {
        v = rng.draw();
        ASSERT_GE(v, 0);
        ASSERT_LE(v, Rng::max_value);
    }
    rng.seed(7);
    for (int v : first) EXPECT_EQ(rng.draw(), v);
}

}  // namespace
}  // namespace varno
