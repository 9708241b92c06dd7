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

// `draw % m` for a draw of the generator, as a multiply and a shift instead
// of an integer division (the reductions in the construction, the mutation
// and the member picks take a noticeable share of a run). With
// magic = floor(2^32 / m) + 1, the product's error stays below one step of
// the quotient for every draw below 2^15 and every m up to 2^17; above that
// every draw is below m and the quotient comes out 0. So the result is
// exactly `draw % m` for every positive int m.
class DrawModulus {
public:
    DrawModulus() = default;
    explicit DrawModulus(int m)
        : magic_((std::uint64_t{1} << 32) / static_cast<std::uint64_t>(m) + 1), m_(static_cast<std::uint32_t>(m)) {}

    int operator()(int draw) const {
        const auto x = static_cast<std::uint32_t>(draw);
        const auto q = static_cast<std::uint32_t>((x * magic_) >> 32);
        return static_cast<int>(x - q * m_);
    }

private:
    std::uint64_t magic_ = 0;
    std::uint32_t m_ = 1;
};

// The largest draw whose fraction() is at most p: `fraction() <= p` is then
// `draw() <= threshold`, with no division per draw. -1 when no draw is.
constexpr int fraction_threshold(double p) {
    int k = -1;
    while (k < Rng::max_value && (k + 1) / static_cast<double>(Rng::max_value) <= p) ++k;
    return k;
}

}  // namespace varno
