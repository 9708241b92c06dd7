/*
 * Builds one record of what a campaign ran with. It runs varno as a child and waits for its
 * answer, reads the host's details, then walks the jobs once to gather distinct techniques and
 * input files.
 */
#include "kit/campaign/collect_provenance.h"

#include <sys/utsname.h>

#include <algorithm>

#if defined(__GLIBC__)
#include <gnu/libc-version.h>
#endif

#include "common/clock.h"
#include "common/version_info.h"
#include "kit/campaign/child_process.h"

namespace varno::kit {

using namespace results;

namespace {

void add_input(std::vector<InputChecksum>& inputs, const std::string& role, const std::string& path) {
    if (path.empty()) return;
    // The path alone decides, and is looked up before hashing: a file that many jobs share is
    // hashed once and keeps the role it was first added under.
    for (const InputChecksum& input : inputs)
        if (input.path == path) return;
    inputs.push_back({role, path, file_sha256(path)});
}

}  // namespace

Provenance collect_provenance(const std::string& varno, const std::vector<std::string>& varno_options,
                              const std::vector<CampaignJob>& jobs) {
    Provenance p;
    p.written = utc_now();
    p.varno = varno;
    // An older varno takes --version for an option without its value.
    const ChildOutput version = run_for_output({varno, "--version"});
    // The answer counts only with exit code 0 and "varno " at its very start; trailing line feeds
    // are cut, so "varno 2\n" is kept as "varno 2".
    p.varno_version = version.exit.started && version.exit.code == 0 && version.out.rfind("varno ", 0) == 0
                          ? version.out.substr(0, version.out.find_last_not_of('\n') + 1)
                          : "(none)";
    p.kit_version = build_description("varno-kit");
    struct utsname host {};
    if (::uname(&host) == 0) {
        p.architecture = host.machine;
        p.system = std::string(host.sysname) + " " + host.release;
    }
#if defined(__GLIBC__)
    p.libc = std::string("glibc ") + gnu_get_libc_version();
#else
    p.libc = "unknown";
#endif
    p.varno_options = varno_options;
    for (const CampaignJob& job : jobs) {
        if (std::find(p.techniques.begin(), p.techniques.end(), job.technique) == p.techniques.end())
            p.techniques.push_back(job.technique);
        add_input(p.inputs, "instance", job.instance);
        add_input(p.inputs, "shared routes", job.source);
    }
    // Sorted only after the loop, so techniques don't depend on job order; inputs stay in the
    // order first met.
    std::sort(p.techniques.begin(), p.techniques.end());
    return p;
}

}  // namespace varno::kit
