/*
 * Draws a solution as an SVG document by passing one writer through a sequence of layer functions.
 * Each appends its own elements, so the call order is the stacking order and later layers cover
 * earlier ones. A Scene built first holds the references, the coordinate frame and the sizes that
 * the layers share. Two results also flow between layers: the shared routes' points feed the ties
 * and the labels, and the ties layer reports which shared routes get a label. Each element a layer
 * opens it must also close, or the nesting of what follows changes.
 */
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
// The drawing fits in a square of this side, 800 - 2 x 20 = 760; Frame takes it as the limit for
// both axes.
constexpr double area = canvas_width - 2 * margin;

struct Point {
    double x;
    double y;
};

// Instance coordinates to picture coordinates: one scale for both axes, the
// y axis pointing up as in the instance's own plane.
class Frame {
public:
    // Customer 0, the depot, seeds the bounds, so the problem must hold at least that one entry;
    // the loop widens them over the rest.
    explicit Frame(const Problem& problem) {
        double min_x = problem.customers[0].x, max_x = min_x;
        double min_y = problem.customers[0].y, max_y = min_y;
        for (int i = 1; i < problem.customers_num; ++i) {
            min_x = std::min(min_x, problem.customers[i].x);
            max_x = std::max(max_x, problem.customers[i].x);
            min_y = std::min(min_y, problem.customers[i].y);
            max_y = std::max(max_y, problem.customers[i].y);
        }
        // The floor keeps the divisions below from dividing by zero when all points share an x or
        // a y.
        const double dx = std::max(max_x - min_x, 1e-9);
        const double dy = std::max(max_y - min_y, 1e-9);
        // The smaller ratio lets both axes fit. Spans of 100 by 50 give 7.6 and 15.2, so the scale
        // is 7.6 and the drawing is 760 wide and 380 high.
        scale_ = std::min(area / dx, area / dy);
        min_x_ = min_x;
        max_y_ = max_y;
        // Centres the drawing when its height sets the scale: spans of 50 by 100 make it 380 wide,
        // so it starts at 20 + 380 / 2 = 210.
        left_ = margin + (area - dx * scale_) / 2;
        // Matters when all points coincide: both floored spans are then 1e-9, the formula above
        // gives the left edge, 20, and this puts the point at 400 instead.
        if (max_x - min_x < 1e-9) left_ = margin + area / 2;
        // Takes the true y span, not the floored one, so that an instance with all points at one
        // height gets just the header and two margins, 56 + 40 = 96.
        height_ = header_height + 2 * margin + (max_y - min_y) * scale_;
        top_ = header_height + margin;
    }

    // SVG's y grows downward, so y is measured from the highest point, which lands on top_.
    Point at(const Customer& c) const { return {left_ + (c.x - min_x_) * scale_, top_ + (max_y_ - c.y) * scale_}; }
    double height() const { return height_; }

private:
    double scale_ = 1, min_x_ = 0, max_y_ = 0, left_ = 0, top_ = 0, height_ = 0;
};

// Any count but 1 takes the s, so zero reads as "0 routes".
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

// M starts the path and each L draws a line to the next point: (1, 2) and (3, 4) give "M1 2 L3 4".
// An empty list gives an empty string.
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
    // Leaves out the skipped first point. A depot at (0, 0) with customers at (6, 0) and (0, 6)
    // makes four points, a count of 3 and a hub at (2, 2). The fallback of 1 avoids dividing by
    // zero on a list of fewer than two points.
    const double count = static_cast<double>(points.size() > 1 ? points.size() - 1 : 1);
    return {sum.x / count, sum.y / count};
}

// A square centred on p and turned about p, so that p stays its centre. Half its diagonal is 1.5 r
// / sqrt 2, about 1.06 r, so it spans nearly the same width as a circle of radius r.
void diamond(SvgWriter& svg, Point p, double r, const std::vector<Attribute>& extra, const std::string& title) {
    const double side = r * 1.5;
    std::vector<Attribute> attributes = {{"x", number(p.x - side / 2)},
                                         {"y", number(p.y - side / 2)},
                                         {"width", number(side)},
                                         {"height", number(side)},
                                         {"transform", "rotate(45 " + number(p.x) + " " + number(p.y) + ")"}};
    // The extra attributes must not repeat a name set above, since XML forbids the same attribute
    // twice in one tag.
    attributes.insert(attributes.end(), extra.begin(), extra.end());
    svg.open("rect", attributes);
    svg.text_element("title", {}, title);
    svg.close();
}

void legend(SvgWriter& svg, double r, double stroke) {
    svg.open("g", {{"id", "legend"}, {"font-size", "12"}, {"fill", "#333333"}});
    // A cursor that runs along the legend: each symbol is drawn at it, and it then moves past the
    // symbol and past the text. Reordering or widening an entry shifts those after it.
    double x = margin;
    const double y = 44;
    const auto label = [&](const std::string& text) {
        svg.text_element("text", {{"x", number(x)}, {"y", number(y + 4)}}, text);
        // The text's width is estimated from its length, as nothing here measures fonts: "depot"
        // advances the cursor by 5 x 6.4 + 18 = 50.
        x += 6.4 * static_cast<double>(text.size()) + 18;
    };
    svg.leaf("rect",
             {{"x", number(x - 4)}, {"y", number(y - 4)}, {"width", "8"}, {"height", "8"}, {"fill", "#000000"}});
    x += 10;
    label("depot");
    // The sample follows the map's marker size but not below 3, so it stays visible when the
    // markers shrink.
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

// What every layer of one map needs: the instance, the solution, where its
// points stand and the sizes that follow from how many customers there are.
struct Scene {
    // Members are initialised in the order of their declarations below, so r must stay after n,
    // stroke and label_size after r, and depot after frame. The problem's shared pointer is
    // dereferenced here and must be set.
    Scene(const Problem& problem_, const SolutionRecord& record)
        : problem(problem_),
          s(record.solution()),
          shared(*problem_.shared),
          n(problem_.customers_num),
          frame(problem_),
          r(std::clamp(56.0 / std::sqrt(static_cast<double>(n)), 1.6, 5.0)),
          stroke(std::clamp(r * 0.4, 0.7, 2.0)),
          label_size(std::max(2.0 * r, 7.0)),
          depot(frame.at(problem_.customers[0])) {}

    Point at(int c) const { return frame.at(problem.customers[c]); }

    // These are references, so the problem and the record must outlive the Scene.
    const Problem& problem;
    const Solution& s;
    const SharedRoutes& shared;
    const int n;
    const Frame frame;
    // 56 / sqrt(n), held between 1.6 and 5: n = 100 gives 5.6, cut to 5; n = 400 gives 2.8; n =
    // 1,600 gives 1.4, raised to 1.6.
    const double r;
    // 0.4 r, held between 0.7 and 2: r = 2.8 gives 1.12, while r = 1.6 gives 0.64, raised to 0.7.
    const double stroke;
    const double label_size;
    const Point depot;
};

// Rank of each customer's non-empty path, -1 for a customer on none; the
// number of ranks is the number of routes drawn.
std::vector<int> route_colours(const std::vector<std::vector<int>>& paths, int n, int& drawn_routes) {
    std::vector<int> colour_of(static_cast<std::size_t>(n), -1);
    drawn_routes = 0;
    // Paths {2}, {} and {1, 3} give customer 2 rank 0, customers 1 and 3 rank 1, and two drawn
    // routes. routes_layer must skip empty paths in the same way, or a line and its customers
    // would differ in colour.
    for (const std::vector<int>& path : paths) {
        if (path.empty()) continue;
        for (int c : path) colour_of[static_cast<std::size_t>(c)] = drawn_routes;
        ++drawn_routes;
    }
    return colour_of;
}

void title(SvgWriter& svg, const std::string& instance_name, const Pricing& pricing, int drawn_routes) {
    svg.text_element(
        "text", {{"id", "title"}, {"x", number(margin)}, {"y", "24"}, {"font-size", "16"}, {"font-weight", "bold"}},
        instance_name + ": cost " + std::to_string(pricing.cost) + ", " + plural(drawn_routes, "route") + ", " +
            plural(pricing.transfer_customers, "transfer customer") + ", " +
            plural(pricing.transfer_cars, "transfer car"));
}

// A loop from the depot through the customers and back.
std::vector<Point> loop(const Scene& scene, const int* customers, std::size_t count) {
    // The depot goes in at both ends, which closes the loop; hub relies on this when it skips the
    // first point. A count of 0 gives the depot twice.
    std::vector<Point> points = {scene.depot};
    for (std::size_t j = 0; j < count; ++j) points.push_back(scene.at(customers[j]));
    points.push_back(scene.depot);
    return points;
}

// Shared routes, faint, under everything else; their points are returned for
// the ties and labels drawn later.
std::vector<std::vector<Point>> shared_routes_layer(SvgWriter& svg, const Scene& scene) {
    const SharedRoutes& shared = scene.shared;
    // Indexed by shared route, the same index that customer_route holds, so the later layers can
    // look a route's points up directly.
    std::vector<std::vector<Point>> shared_points(static_cast<std::size_t>(shared.route_count));
    svg.open("g", {{"id", "shared-routes"},
                   {"fill", "none"},
                   {"stroke", shared_grey},
                   {"stroke-opacity", "0.55"},
                   {"stroke-width", number(scene.stroke * 1.6)},
                   {"stroke-linejoin", "round"}});
    for (int k = 0; k < shared.route_count; ++k) {
        const auto len = static_cast<std::size_t>(shared.route_len[static_cast<std::size_t>(k)]);
        std::vector<Point>& points = shared_points[static_cast<std::size_t>(k)];
        points = loop(scene, shared.route(k), len);
        svg.open("polyline", {{"points", points_text(points)}});
        // Viewers commonly show a title child as a tooltip, so the polyline is opened and closed
        // around it instead of being written as a leaf. Numbers in the text start at 1, the index
        // at 0.
        svg.text_element("title", {},
                         "shared route S" + std::to_string(k + 1) + ", residual " +
                             std::to_string(shared.route_residual[static_cast<std::size_t>(k)]));
        svg.close();
    }
    svg.close();
    return shared_points;
}

// Ties each transfer customer to its shared route; returns which shared routes
// carry one, as they get a label.
std::vector<bool> ties_layer(SvgWriter& svg, const Scene& scene, const std::vector<std::vector<Point>>& shared_points) {
    std::vector<bool> carries(static_cast<std::size_t>(scene.shared.route_count), false);
    svg.open("g", {{"id", "ties"},
                   {"stroke", tie_grey},
                   {"stroke-width", number(std::max(scene.stroke * 0.5, 0.5))},
                   {"stroke-dasharray", number(3 * scene.stroke) + " " + number(2 * scene.stroke)}});
    // Index 0 is the depot, so customers start at 1.
    for (int c = 1; c < scene.n; ++c) {
        if (!scene.s.Customer_Transfer[c]) continue;
        // For a flagged customer this must be a valid shared route index, as it is used below
        // without a check.
        const int k = scene.shared.customer_route[static_cast<std::size_t>(c)];
        carries[static_cast<std::size_t>(k)] = true;
        const Point from = scene.at(c);
        // shared_labels_layer computes the same hub from the same points, so the tie ends where
        // the label stands.
        const Point to = hub(shared_points[static_cast<std::size_t>(k)]);
        svg.leaf("line", {{"x1", number(from.x)}, {"y1", number(from.y)}, {"x2", number(to.x)}, {"y2", number(to.y)}});
    }
    svg.close();
    return carries;
}

void routes_layer(SvgWriter& svg, const Scene& scene, const std::vector<std::vector<int>>& paths,
                  const Pricing& pricing) {
    svg.open(
        "g",
        {{"id", "routes"}, {"fill", "none"}, {"stroke-width", number(scene.stroke)}, {"stroke-linejoin", "round"}});
    // r_index counts all paths and picks the price and the number in the title; drawn counts the
    // non-empty ones and picks the colour. If path 0 is empty, path 1 is titled "vehicle route 2"
    // but takes series colour 0.
    for (std::size_t r_index = 0, drawn = 0; r_index < paths.size(); ++r_index) {
        const std::vector<int>& path = paths[r_index];
        if (path.empty()) continue;
        const std::vector<Point> points = loop(scene, path.data(), path.size());
        svg.open("path", {{"d", path_text(points)}, {"stroke", series_colour(static_cast<int>(drawn))}});
        // Prices are matched by position, so pricing.routes must line up with paths, empty ones
        // included.
        const RoutePrice& price_of = pricing.routes[r_index];
        svg.text_element("title", {},
                         "vehicle route " + std::to_string(r_index + 1) + ": length " +
                             std::to_string(price_of.length) + ", load " + std::to_string(price_of.load));
        svg.close();
        ++drawn;
    }
    svg.close();
}

void shared_labels_layer(SvgWriter& svg, const Scene& scene, const std::vector<std::vector<Point>>& shared_points,
                         const std::vector<bool>& carries) {
    svg.open("g", {{"id", "shared-labels"},
                   {"font-size", number(scene.label_size)},
                   {"fill", tie_grey},
                   {"text-anchor", "middle"}});
    for (int k = 0; k < scene.shared.route_count; ++k) {
        if (!carries[static_cast<std::size_t>(k)]) continue;
        const Point at = hub(shared_points[static_cast<std::size_t>(k)]);
        // A text's y is its baseline; moving it down by about a third of the font size centres the
        // label vertically on the hub.
        svg.text_element("text", {{"x", number(at.x)}, {"y", number(at.y + scene.label_size * 0.35)}},
                         std::string("S").append(std::to_string(k + 1)));
    }
    svg.close();
}

void transfer_customer(SvgWriter& svg, const Scene& scene, int c, const std::string& what) {
    diamond(svg, scene.at(c), scene.r * 1.2,
            {{"class", "transfer-customer"}, {"fill", "#ffffff"}, {"stroke", "#000000"}},
            what + ", transfer customer on shared route S" +
                std::to_string(scene.shared.customer_route[static_cast<std::size_t>(c)] + 1));
}

// A customer in its route's colour, or hollow when no route serves it.
void route_customer(SvgWriter& svg, const Scene& scene, int c, const std::string& what, int colour) {
    const Point p = scene.at(c);
    // A negative colour means that route_colours found the customer on no path; the class, fill,
    // stroke and title all turn on that one test.
    svg.open("circle", {{"class", colour < 0 ? "unserved-customer" : "customer"},
                        {"cx", number(p.x)},
                        {"cy", number(p.y)},
                        {"r", number(scene.r)},
                        {"fill", colour < 0 ? "#ffffff" : series_colour(colour)},
                        {"stroke", colour < 0 ? "#999999" : "#ffffff"}});
    svg.text_element("title", {}, colour < 0 ? what + ", not served" : what);
    svg.close();
}

void customers_layer(SvgWriter& svg, const Scene& scene, const std::vector<int>& colour_of) {
    svg.open("g", {{"id", "customers"}, {"stroke-width", number(std::max(scene.r * 0.25, 0.4))}});
    for (int c = 1; c < scene.n; ++c) {
        const std::string what =
            "customer " + std::to_string(c) + ", demand " + std::to_string(scene.problem.demand(c));
        // The transfer flag is tested first, so a flagged customer is drawn as a diamond whatever
        // its route colour.
        if (scene.s.Customer_Transfer[c])
            transfer_customer(svg, scene, c, what);
        else
            route_customer(svg, scene, c, what, colour_of[static_cast<std::size_t>(c)]);
    }
    svg.close();
}

// Numbers only while they stay readable.
void customer_numbers_layer(SvgWriter& svg, const Scene& scene) {
    // n includes the depot, so 101 means 100 customers.
    if (scene.n > 101) return;
    svg.open("g", {{"id", "customer-numbers"}, {"font-size", number(scene.label_size)}, {"fill", "#333333"}});
    for (int c = 1; c < scene.n; ++c) {
        const Point p = scene.at(c);
        // Up and to the right of the marker, by distances that grow with it, so that the number
        // does not cover it.
        svg.text_element("text", {{"x", number(p.x + scene.r * 1.3)}, {"y", number(p.y - scene.r * 0.9)}},
                         std::to_string(c));
    }
    svg.close();
}

void depot_mark(SvgWriter& svg, const Scene& scene) {
    // Three radii against a customer circle's two keep the depot the larger mark, and the floor of
    // 7 holds when r is small.
    const double side = std::max(3 * scene.r, 7.0);
    svg.open("rect", {{"id", "depot"},
                      {"x", number(scene.depot.x - side / 2)},
                      {"y", number(scene.depot.y - side / 2)},
                      {"width", number(side)},
                      {"height", number(side)},
                      {"fill", "#000000"}});
    svg.text_element("title", {}, "depot");
    svg.close();
}

}  // namespace

// The pricing must belong to the record's solution, since its routes are matched by index with the
// paths taken from that solution.
std::string draw_solution_map(const Problem& problem, const std::string& instance_name, const SolutionRecord& record,
                              const Pricing& pricing) {
    const Scene scene(problem, record);
    const std::vector<std::vector<int>> paths = route_paths(scene.s);
    int drawn_routes = 0;
    const std::vector<int> colour_of = route_colours(paths, scene.n, drawn_routes);

    // The writer puts the size in the root tag as soon as it is built, so the frame has to be
    // computed before it.
    SvgWriter svg(canvas_width, scene.frame.height());
    // The background comes first, or it would cover what is drawn before it.
    svg.leaf("rect", {{"width", "100%"}, {"height", "100%"}, {"fill", "#ffffff"}});
    svg.open("g", {{"font-family", "sans-serif"}});
    title(svg, instance_name, pricing, drawn_routes);
    legend(svg, scene.r, scene.stroke);
    const std::vector<std::vector<Point>> shared_points = shared_routes_layer(svg, scene);
    const std::vector<bool> carries = ties_layer(svg, scene, shared_points);
    routes_layer(svg, scene, paths, pricing);
    shared_labels_layer(svg, scene, shared_points, carries);
    customers_layer(svg, scene, colour_of);
    customer_numbers_layer(svg, scene);
    depot_mark(svg, scene);
    // Closes the font group, leaving open just the root, as finish requires.
    svg.close();
    return svg.finish();
}

}  // namespace varno::results
