#include <gtest/gtest.h>

#include <vector>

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

// The reductions replace `draw % m` in every draw of a run: a single wrong
// remainder would change a run's results. Every draw against every divisor
// a run can use (the customers and members of the largest instances and
// beyond), then divisors around the bounds of the reduction's argument.
TEST(DrawModulus, EqualsTheRemainderForEveryDrawAndDivisor) {
    std::vector<int> divisors;
    for (int m = 1; m <= 4100; ++m) divisors.push_back(m);
    for (int m : {32767, 32768, 32769, 65535, 65536, 99991, 131071, 131072, 131073, 1 << 20, 2147483647})
        divisors.push_back(m);
    for (int m : divisors) {
        const DrawModulus reduce(m);
        int wrong = 0;
        for (int draw = 0; draw <= Rng::max_value; ++draw) wrong += reduce(draw) != draw % m;
        ASSERT_EQ(wrong, 0) << "m = " << m;
    }
}

TEST(DrawModulus, ThresholdGivesTheFractionsComparison) {
    for (double p : {0.0, 0.25, 0.5, 0.7, 0.9, 1.0}) {
        const int threshold = fraction_threshold(p);
        for (int draw = 0; draw <= Rng::max_value; ++draw)
            ASSERT_EQ(draw <= threshold, draw / static_cast<double>(Rng::max_value) <= p)
                << "p = " << p << ", draw = " << draw;
    }
    EXPECT_EQ(fraction_threshold(-0.5), -1);
    EXPECT_EQ(fraction_threshold(1.0), Rng::max_value);
}

}  // namespace
}  // namespace varno
