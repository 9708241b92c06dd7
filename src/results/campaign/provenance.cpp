/*
 * Records what a campaign ran with and on which inputs, as a JSON file in its folder.
 * provenance_json and read_provenance are the two directions of one format and must name the same
 * keys. write_provenance_once creates the record when there is none; otherwise it reads the old
 * one back and adds only inputs whose paths are new. file_sha256 computes a file's checksum in
 * pieces, so its size does not matter for memory.
 */
#include "results/campaign/provenance.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>

#include "common/digest.h"
#include "common/durable_file.h"
#include "results/records/input_error.h"
#include "results/records/output.h"

namespace varno::results {

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;

namespace {

// Written into each record and compared on reading; a record with another number is refused.
constexpr int format = 1;

}  // namespace

std::string file_sha256(const std::string& path, std::string* why) {
    const auto fail = [&](const char* what) {
        if (why) *why = what;
        return std::string();
    };
    long long length = 0;
    const int fd = open_regular_file(path, length);
    // errno is read right after the failed open, before another call can change it.
    if (fd < 0) return fail(errno == EINVAL ? "not a regular file" : "cannot be read");
    Sha256 digest;
    char buffer[1 << 16];
    // Reads up to 64 KiB a turn. A read may return less, so only the bytes got are digested; 0
    // marks the end, and a read interrupted by a signal is tried again.
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            ::close(fd);
            return fail("cannot be read");
        }
        if (got == 0) break;
        digest.update(std::string_view(buffer, static_cast<std::size_t>(got)));
    }
    ::close(fd);
    return hex(digest.finish());
}

// The ordered json type keeps the keys as listed here, so the file reads in this order. A key
// renamed here must be renamed in read_provenance as well.
json provenance_json(const Provenance& p) {
    json inputs = json::array();
    for (const InputChecksum& input : p.inputs)
        inputs.push_back({{"role", input.role}, {"path", input.path}, {"sha256", input.sha256}});
    return {{"format", format},
            {"written", p.written},
            {"varno", {{"path", p.varno}, {"version", p.varno_version}}},
            {"varno_kit", p.kit_version},
            {"host", {{"architecture", p.architecture}, {"system", p.system}, {"libc", p.libc}}},
            {"varno_options", p.varno_options},
            {"techniques", p.techniques},
            {"inputs", inputs}};
}

void write_provenance_once(const CampaignFolder& folder, const Provenance& provenance) {
    const std::string path = provenance_file(folder);
    std::error_code error;
    // symlink_status does not follow links, so a link to nowhere counts as something present and
    // is not replaced.
    const fs::file_type type = fs::symlink_status(path, error).type();
    if (type == fs::file_type::not_found) {
        replace_output(path, provenance_json(provenance).dump(2) + "\n");
        return;
    }
    if (type != fs::file_type::regular) return;
    // A later campaign that adds instances: their inputs join the record,
    // after the others, so that verify checks them too; all else is the
    // first campaign's. A record this kit cannot read is left as it is.
    std::optional<Provenance> recorded;
    try {
        recorded = read_provenance(folder);
    } catch (const InputError&) {
        return;
    }
    if (!recorded) return;
    bool added = false;
    // Only paths are compared: a file already recorded keeps its first checksum, even if the new
    // one differs. With a and b recorded and b and c given, the record becomes a, b, c. An input
    // given twice is added once, since the search covers those just added.
    for (const InputChecksum& input : provenance.inputs) {
        const auto same_path = [&](const InputChecksum& kept) { return kept.path == input.path; };
        if (std::find_if(recorded->inputs.begin(), recorded->inputs.end(), same_path) != recorded->inputs.end())
            continue;
        recorded->inputs.push_back(input);
        added = true;
    }
    // Without a new input the file is not rewritten. Otherwise the record as read is written back,
    // so the first campaign's date, host and options stay.
    if (added) replace_output(path, provenance_json(*recorded).dump(2) + "\n");
}

std::optional<Provenance> read_provenance(const CampaignFolder& folder) {
    const std::string path = provenance_file(folder);
    std::error_code error;
    // No file is an ordinary answer, told apart from a file that is there but cannot be opened,
    // which throws.
    if (fs::symlink_status(path, error).type() == fs::file_type::not_found) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) throw InputError(path, 0, "cannot open");
    try {
        const json j = json::parse(in);
        // A missing format reads as 0 and is refused like a wrong one, before any other key is
        // looked up.
        if (j.value("format", 0) != format) throw InputError(path, 0, "not a provenance file of this varno-kit");
        Provenance p;
        // at() throws on a missing key and get() on a value of the wrong type. Both end in the
        // catch below, so the caller sees an InputError and never a half-filled record.
        p.written = j.at("written").get<std::string>();
        p.varno = j.at("varno").at("path").get<std::string>();
        p.varno_version = j.at("varno").at("version").get<std::string>();
        p.kit_version = j.at("varno_kit").get<std::string>();
        p.architecture = j.at("host").at("architecture").get<std::string>();
        p.system = j.at("host").at("system").get<std::string>();
        p.libc = j.at("host").at("libc").get<std::string>();
        p.varno_options = j.at("varno_options").get<std::vector<std::string>>();
        p.techniques = j.at("techniques").get<std::vector<int>>();
        for (const json& input : j.at("inputs"))
            p.inputs.push_back({input.at("role").get<std::string>(), input.at("path").get<std::string>(),
                                input.at("sha256").get<std::string>()});
        return p;
    } catch (const json::exception& e) {
        throw InputError(path, 0, std::string("not a provenance file: ") + e.what());
    }
}

}  // namespace varno::results
