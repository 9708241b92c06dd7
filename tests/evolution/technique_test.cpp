#include <gtest/gtest.h>

#include <string>

#include "evolution/technique.h"

namespace varno {
namespace {

// The one place a user's number becomes a technique; everything after it
// holds a valid one.
TEST(Technique, ChoicesOneToFourNameTheFourTechniques) {
    struct Case {
        int choice;
        const char* name;  // nullptr: no technique
        bool best;
        bool exponential;
    };
    const Case cases[] = {
        {1, "DE/rand/1/bin", false, false}, {2, "DE/rand/1/exp", false, true}, {3, "DE/best/1/bin", true, false},
        {4, "DE/best/1/exp", true, true},   {0, nullptr, false, false},        {5, nullptr, false, false},
        {-1, nullptr, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choice);
        const auto technique = technique_of_choice(c.choice);
        ASSERT_EQ(technique.has_value(), c.name != nullptr);
        if (!technique) continue;
        EXPECT_EQ(std::string(technique_name(*technique)), c.name);
        EXPECT_EQ(mutates_best(*technique), c.best);
        EXPECT_EQ(exponential_crossover(*technique), c.exponential);
    }
}

}  // namespace
}  // namespace varno
