/*
 * Gives each series index a colour string. Indexes 0 to 9 read a fixed table; others turn the
 * index into a hue, which the HSL helper converts to hex. No state is kept, so an index gets the
 * same colour on each call.
 */
#include "results/draw/palette.h"

#include <cmath>
#include <cstdio>

namespace varno::results {

namespace {

constexpr const char* first_ten[] = {"#1f77b4", "#ff7f0e", "#2ca02c", "#d62728", "#9467bd",
                                     "#8c564b", "#e377c2", "#bcbd22", "#17becf", "#393b79"};

// HSL to "#rrggbb", hue in degrees.
std::string hsl_colour(double hue, double saturation, double lightness) {
    const double c = (1.0 - std::fabs(2.0 * lightness - 1.0)) * saturation;
    const double h = hue / 60.0;
    const double x = c * (1.0 - std::fabs(std::fmod(h, 2.0) - 1.0));
    double r = 0, g = 0, b = 0;
    if (h < 1) {
        r = c, g = x;
    } else if (h < 2) {
        r = x, g = c;
    } else if (h < 3) {
        g = c, b = x;
    } else if (h < 4) {
        g = x, b = c;
    } else if (h < 5) {
        r = x, b = c;
    } else {
        r = c, b = x;
    }
    // Shifts the channels, which so far run from 0 to c, so that the middle of their range is the
    // lightness.
    const double m = lightness - c / 2.0;
    const auto byte = [m](double v) { return static_cast<int>(std::lround((v + m) * 255.0)); };
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", byte(r), byte(g), byte(b));
    return text;
}

}  // namespace

std::string series_colour(int k) {
    if (k >= 0 && k < 10) return first_ten[k];
    // Index 10 gives 1375.08, which wraps to a hue of about 295.08 degrees.
    const double hue = std::fmod(static_cast<double>(k) * 137.50776405, 360.0);
    // Lightness alternates so that hues close on the wheel still differ.
    return hsl_colour(hue, 0.65, k % 2 ? 0.42 : 0.55);
}

}  // namespace varno::results
