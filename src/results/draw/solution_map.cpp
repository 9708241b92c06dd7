#include "results/draw/solution_map.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "results/draw/palette.h"
#include "results/draw/svg.h"

namespace varno::results {

namespace {

constexpr double canvas_width = 800;
constexpr double margin = 20;
constexpr double header_height = 56;
constexpr double area = canvas_width - 2 * margin;

struct Point {
    double x;
    double y;
};

// Instance coordinates to picture coordinates: one scale for both axes, the
// y axis pointing up as in the instance's own plane.
class Frame {
public:
    explicit Frame(const Problem& problem) {
        double min_x = problem.customers[0].x, max_x = min_x;
        double min_y = problem.customers[0].y, max_y = min_y;
        for (int i = 1; i < problem.customers_num; ++i) {
            min_x = std::min(min_x, problem.customers[i].x);
            max_x = std::max(max_x, problem.customers[i].x);
            min_y = std::min(min_y, problem.customers[i].y);
            max_y = std::max(max_y, problem.customers[i].y);
        }
        const double dx = std::max(max_x - min_x, 1e-9);
        const double dy = std::max(max_y - min_y, 1e-9);
        scale_ = std::min(area / dx, area / dy);
        min_x_ = min_x;
        max_y_ = max_y;
        left_ = margin + (area - dx * scale_) / 2;
        if (max_x - min_x < 1e-9) left_ = margin + area / 2;
        height_ = header_height + 2 * margin + (max_y - min_y) * scale_;
        top_ = header_height + margin;
    }

    Point at(const Customer& c) const { return {left_ + (c.x - min_x_) * scale_, top_ + (max_y_ - c.y) * scale_}; }
    double height() const { return height_; }

private:
    double scale_ = 1, min_x_ = 0, max_y_ = 0, left_ = 0, top_ = 0, height_ = 0;
};

std::string plural(long count, const std::string& word) {
    return std::to_string(count) + " " + word + (count == 1 ? "" : "s");
}

std::string points_text(const std::vector<Point>& points) {
    std::string text;
    for (const Point& p : points) {
        if (!text.empty()) text += ' ';
        text += number(p.x);
        text += ',';
        text += number(p.y);
    }
    return text;
}

std::string path_text(const std::vector<Point>& points) {
    std::string text;
    for (std::size_t k = 0; k < points.size(); ++k) {
        text += k ? " L" : "M";
        text += number(points[k].x);
        text += ' ';
        text += number(points[k].y);
    }
    return text;
}

// Where a shared route's label stands and its transfer customers are tied:
// the mean of its nodes, depot included, which lies inside the route's loop.
// A transfer customer lies on its own shared route, so a tie to the nearest
// point of the route would have no length; a tie to the middle of the loop
// always shows.
Point hub(const std::vector<Point>& points) {
    Point sum{0, 0};
    // The depot stands at both ends of the list; it counts once.
    for (std::size_t k = 1; k < points.size(); ++k) {
        sum.x += points[k].x;
        sum.y += points[k].y;
    }
    const double count = static_cast<double>(points.size() > 1 ? points.size() - 1 : 1);
    return {sum.x / count, sum.y / count};
}

void diamond(SvgWriter& svg, Point p, double r, const std::vector<Attribute>& extra, const std::string& title) {
    const double side = r * 1.5;
    std::vector<Attribute> attributes = {{"x", number(p.x - side / 2)},
                                         {"y", number(p.y - side / 2)},
                                         {"width", number(side)},
                                         {"height", number(side)},
                                         {"transform", "rotate(45 " + number(p.x) + " " + number(p.y) + ")"}};
    attributes.insert(attributes.end(), extra.begin(), extra.end());
    svg.open("rect", attributes);
    svg.text_element("title", {}, title);
    svg.close();
}

void legend(SvgWriter& svg, double r, double stroke) {
    svg.open("g", {{"id", "legend"}, {"font-size", "12"}, {"fill", "#333333"}});
    double x = margin;
    const double y = 44;
    const auto label = [&](const std::string& text) {
        svg.text_element("text", {{"x", number(x)}, {"y", number(y + 4)}}, text);
        x += 6.4 * static_cast<double>(text.size()) + 18;
    };
    svg.leaf("rect",
             {{"x", number(x - 4)}, {"y", number(y - 4)}, {"width", "8"}, {"height", "8"}, {"fill", "#000000"}});
    x += 10;
    label("depot");
    svg.leaf("circle",
             {{"cx", number(x)}, {"cy", number(y)}, {"r", number(std::max(r, 3.0))}, {"fill", series_colour(0)}});
    x += 10;
    label("customer (colour of its route)");
    svg.leaf("rect", {{"x", number(x - 3.5)},
                      {"y", number(y - 3.5)},
                      {"width", "7"},
                      {"height", "7"},
                      {"transform", "rotate(45 " + number(x) + " " + number(y) + ")"},
                      {"fill", "#ffffff"},
                      {"stroke", "#000000"},
                      {"stroke-width", "1.2"}});
    x += 10;
    label("transfer customer");
    svg.leaf("line", {{"x1", number(x)},
                      {"y1", number(y)},
                      {"x2", number(x + 24)},
                      {"y2", number(y)},
                      {"stroke", shared_grey},
                      {"stroke-width", number(std::max(stroke * 2, 2.0))}});
    x += 30;
    label("shared route");
    svg.leaf("line", {{"x1", number(x)},
                      {"y1", number(y)},
                      {"x2", number(x + 24)},
                      {"y2", number(y)},
                      {"stroke", tie_grey},
                      {"stroke-width", "1"},
                      {"stroke-dasharray", "3 2"}});
    x += 30;
    label("tie to its shared route");
    svg.close();
}

}  // namespace

std::string draw_solution_map(const Problem& problem, const std::string& instance_name, const SolutionRecord& record,
                              const Pricing& pricing) {
    const Solution& s = record.solution();
    const SharedRoutes& shared = *problem.shared;
    const int n = problem.customers_num;
    const Frame frame(problem);
    const double r = std::clamp(56.0 / std::sqrt(static_cast<double>(n)), 1.6, 5.0);
    const double stroke = std::clamp(r * 0.4, 0.7, 2.0);
    const Point depot = frame.at(problem.customers[0]);

    const std::vector<std::vector<int>> paths = route_paths(s);
    std::vector<int> colour_of(static_cast<std::size_t>(n), -1);  // rank of the customer's non-empty path
    int drawn_routes = 0;
    for (const std::vector<int>& path : paths) {
        if (path.empty()) continue;
        for (int c : path) colour_of[static_cast<std::size_t>(c)] = drawn_routes;
        ++drawn_routes;
    }

    SvgWriter svg(canvas_width, frame.height());
    svg.leaf("rect", {{"width", "100%"}, {"height", "100%"}, {"fill", "#ffffff"}});
    svg.open("g", {{"font-family", "sans-serif"}});
    svg.text_element(
        "text", {{"id", "title"}, {"x", number(margin)}, {"y", "24"}, {"font-size", "16"}, {"font-weight", "bold"}},
        instance_name + ": cost " + std::to_string(pricing.cost) + ", " + plural(drawn_routes, "route") + ", " +
            plural(pricing.transfer_customers, "transfer customer") + ", " +
            plural(pricing.transfer_cars, "transfer car"));
    legend(svg, r, stroke);

    // Shared routes, faint, under everything else.
    std::vector<std::vector<Point>> shared_points(static_cast<std::size_t>(shared.route_count));
    svg.open("g", {{"id", "shared-routes"},
                   {"fill", "none"},
                   {"stroke", shared_grey},
                   {"stroke-opacity", "0.55"},
                   {"stroke-width", number(stroke * 1.6)},
                   {"stroke-linejoin", "round"}});
    for (int k = 0; k < shared.route_count; ++k) {
        std::vector<Point>& points = shared_points[static_cast<std::size_t>(k)];
        points.push_back(depot);
        const int* route = shared.route(k);
        for (int j = 0; j < shared.route_len[static_cast<std::size_t>(k)]; ++j)
            points.push_back(frame.at(problem.customers[route[j]]));
        points.push_back(depot);
        svg.open("polyline", {{"points", points_text(points)}});
        svg.text_element("title", {},
                         "shared route S" + std::to_string(k + 1) + ", residual " +
                             std::to_string(shared.route_residual[static_cast<std::size_t>(k)]));
        svg.close();
    }
    svg.close();

    // Which shared routes carry a transfer customer: they get a label.
    std::vector<bool> carries(static_cast<std::size_t>(shared.route_count), false);
    svg.open("g", {{"id", "ties"},
                   {"stroke", tie_grey},
                   {"stroke-width", number(std::max(stroke * 0.5, 0.5))},
                   {"stroke-dasharray", number(3 * stroke) + " " + number(2 * stroke)}});
    for (int c = 1; c < n; ++c) {
        if (!s.Customer_Transfer[c]) continue;
        const int k = shared.customer_route[static_cast<std::size_t>(c)];
        carries[static_cast<std::size_t>(k)] = true;
        const Point from = frame.at(problem.customers[c]);
        const Point to = hub(shared_points[static_cast<std::size_t>(k)]);
        svg.leaf("line", {{"x1", number(from.x)}, {"y1", number(from.y)}, {"x2", number(to.x)}, {"y2", number(to.y)}});
    }
    svg.close();

    svg.open("g", {{"id", "routes"}, {"fill", "none"}, {"stroke-width", number(stroke)}, {"stroke-linejoin", "round"}});
    for (std::size_t r_index = 0, drawn = 0; r_index < paths.size(); ++r_index) {
        const std::vector<int>& path = paths[r_index];
        if (path.empty()) continue;
        std::vector<Point> points = {depot};
        for (int c : path) points.push_back(frame.at(problem.customers[c]));
        points.push_back(depot);
        svg.open("path", {{"d", path_text(points)}, {"stroke", series_colour(static_cast<int>(drawn))}});
        const RoutePrice& price_of = pricing.routes[r_index];
        svg.text_element("title", {},
                         "vehicle route " + std::to_string(r_index + 1) + ": length " +
                             std::to_string(price_of.length) + ", load " + std::to_string(price_of.load));
        svg.close();
        ++drawn;
    }
    svg.close();

    const double label_size = std::max(2.0 * r, 7.0);
    svg.open(
        "g",
        {{"id", "shared-labels"}, {"font-size", number(label_size)}, {"fill", tie_grey}, {"text-anchor", "middle"}});
    for (int k = 0; k < shared.route_count; ++k) {
        if (!carries[static_cast<std::size_t>(k)]) continue;
        const Point at = hub(shared_points[static_cast<std::size_t>(k)]);
        svg.text_element("text", {{"x", number(at.x)}, {"y", number(at.y + label_size * 0.35)}},
                         std::string("S").append(std::to_string(k + 1)));
    }
    svg.close();

    svg.open("g", {{"id", "customers"}, {"stroke-width", number(std::max(r * 0.25, 0.4))}});
    for (int c = 1; c < n; ++c) {
        const Point p = frame.at(problem.customers[c]);
        const std::string what = "customer " + std::to_string(c) + ", demand " + std::to_string(problem.demand(c));
        if (s.Customer_Transfer[c]) {
            diamond(svg, p, r * 1.2, {{"class", "transfer-customer"}, {"fill", "#ffffff"}, {"stroke", "#000000"}},
                    what + ", transfer customer on shared route S" +
                        std::to_string(shared.customer_route[static_cast<std::size_t>(c)] + 1));
            continue;
        }
        const int colour = colour_of[static_cast<std::size_t>(c)];
        svg.open("circle", {{"class", colour < 0 ? "unserved-customer" : "customer"},
                            {"cx", number(p.x)},
                            {"cy", number(p.y)},
                            {"r", number(r)},
                            {"fill", colour < 0 ? "#ffffff" : series_colour(colour)},
                            {"stroke", colour < 0 ? "#999999" : "#ffffff"}});
        svg.text_element("title", {}, colour < 0 ? what + ", not served" : what);
        svg.close();
    }
    svg.close();

    if (n <= 101) {
        svg.open("g", {{"id", "customer-numbers"}, {"font-size", number(label_size)}, {"fill", "#333333"}});
        for (int c = 1; c < n; ++c) {
            const Point p = frame.at(problem.customers[c]);
            svg.text_element("text", {{"x", number(p.x + r * 1.3)}, {"y", number(p.y - r * 0.9)}}, std::to_string(c));
        }
        svg.close();
    }

    const double side = std::max(3 * r, 7.0);
    svg.open("rect", {{"id", "depot"},
                      {"x", number(depot.x - side / 2)},
                      {"y", number(depot.y - side / 2)},
                      {"width", number(side)},
                      {"height", number(side)},
                      {"fill", "#000000"}});
    svg.text_element("title", {}, "depot");
    svg.close();
    svg.close();
    return svg.finish();
}

}  // namespace varno::results
