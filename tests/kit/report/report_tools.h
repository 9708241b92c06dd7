#pragma once

// The outside tools the report's tests check it with: scipy (Debian's
// /usr/bin/python3; the python3 on PATH may lack it), Chromium and pdflatex.
// A tool that is absent is a skip on a developer's machine; a tool whose
// Debian package scripts/setup.sh --test installed but that does not run is a
// failure, so that CI, which runs setup.sh --test, never skips these tests.

#include <gtest/gtest.h>

#include <string>

#include "kit/kit_run.h"

namespace varno::testing {

inline const std::string system_python = "/usr/bin/python3";

inline bool package_installed(const std::string& package) {
    int code = 1;
    const std::string status = shell_output("dpkg-query -W -f='${Status}' " + package + " 2>/dev/null", &code);
    return code == 0 && status.find("install ok installed") != std::string::npos;
}

// Empty when the tool runs; else why not, and whether that is a failure.
struct ToolCheck {
    std::string missing;
    bool installed = false;
};

inline ToolCheck check_tool(const std::string& probe, const std::string& package) {
    int code = 1;
    shell_output(probe + " >/dev/null 2>&1", &code);
    if (code == 0) return {};
    return {package + " does not run (" + probe + ")", package_installed(package)};
}

}  // namespace varno::testing

// Skips the test when the tool is absent, fails it when setup.sh --test installed it
// and it does not run.
#define REQUIRE_TOOL(probe, package)                                                            \
    do {                                                                                        \
        const ::varno::testing::ToolCheck check = ::varno::testing::check_tool(probe, package); \
        if (!check.missing.empty()) {                                                           \
            if (check.installed) FAIL() << check.missing;                                       \
            GTEST_SKIP() << check.missing << "; scripts/setup.sh --test installs it";           \
        }                                                                                       \
    } while (false)
