#pragma once

#include <optional>

namespace varno {

// The four differential-evolution techniques: the base of the mutation (a
// random member or the run's best) and the crossover variant (binomial or
// exponential). The values are the numbers the users choose, less one.
enum class Technique { rand_1_bin = 0, rand_1_exp = 1, best_1_bin = 2, best_1_exp = 3 };

// The technique a user's choice 1 to 4 names; nothing for any other number.
inline std::optional<Technique> technique_of_choice(int choice) {
    if (choice < 1 || choice > 4) return std::nullopt;
    return static_cast<Technique>(choice - 1);
}

inline const char* technique_name(Technique technique) {
    switch (technique) {
        case Technique::rand_1_bin: return "DE/rand/1/bin";
        case Technique::rand_1_exp: return "DE/rand/1/exp";
        case Technique::best_1_bin: return "DE/best/1/bin";
        case Technique::best_1_exp: return "DE/best/1/exp";
    }
    return "";
}

inline bool mutates_best(Technique technique) {
    return technique == Technique::best_1_bin || technique == Technique::best_1_exp;
}

inline bool exponential_crossover(Technique technique) {
    return technique == Technique::rand_1_exp || technique == Technique::best_1_exp;
}

}  // namespace varno
