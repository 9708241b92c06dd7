/*
 * Runs one table of paths through derive_filename and derive_fixedfilename and checks both names
 * built from each path.
 */
#include <gtest/gtest.h>

#include "input/names.h"

namespace varno {
namespace {

TEST(NameDerivation, BaseNamesOfBothPaths) {
    struct Case {
        const char* path;
        const char* filename;
        const char* fixedfilename;
    };
    // Without a slash the path comes back whole; after one, filename stops at the first dot, while
    // fixedfilename keeps dots.
    const Case cases[] = {
        {"./data/E7.vrp", "E7", "E7.vrp"},
        {"E7.vrp", "E7.vrp", "E7.vrp"},
        {"./data/E7.1.vrp", "E7", "E7.1.vrp"},
        {"./data/E7_Gurobi.txt", "E7_Gurobi", "E7"},
        {"E7_Gurobi.txt", "E7_Gurobi.txt", "E7_Gurobi.txt"},
        {"./data/refs", "refs", "refs"},
        {"../runs.v2/E7_Gurobi.txt_Gurobi.txt", "E7_Gurobi", "E7"},
        {"/abs/dir/", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(derive_filename(c.path), c.filename);
        EXPECT_EQ(derive_fixedfilename(c.path), c.fixedfilename);
    }
}

}  // namespace
}  // namespace varno
