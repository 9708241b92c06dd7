#pragma once

#include <cstdint>

namespace varno {

// The one source of randomness of a run. It reproduces, draw for draw, the
// classic C runtime generator of a common desktop platform, so that seeded runs
// can be compared with results produced there. Every draw is an integer in
// 0..32767 and is reduced only as `draw() % n` or as a fraction().
class Rng {
public:
    static constexpr int max_value = 32767;

    explicit Rng(std::uint32_t seed_value = 1) : state_(seed_value) {}

    void seed(std::uint32_t seed_value) { state_ = seed_value; }

    // The whole state: a run stopped and resumed from it draws on as if it
    // had never stopped.
    std::uint32_t state() const { return state_; }
    void set_state(std::uint32_t state) { state_ = state; }

    int draw() {
        state_ = state_ * 214013u + 2531011u;
        return static_cast<int>((state_ >> 16) & 0x7FFFu);
    }

    // A draw as a double from 0 to 1, both ends included. A generator with a
    // larger range would change every decision taken from a fraction.
    double fraction() { return draw() / static_cast<double>(max_value); }

private:
    std::uint32_t state_;
};

}  // namespace varno
