#include "checkpoint/checkpoint_start.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <stdexcept>
#include <utility>
#include <vector>

#include "checkpoint/temporary_files.h"
#include "common/byte_io.h"
#include "common/durable_file.h"
#include "common/fatal_error.h"
#include "common/input_file.h"
#include "evolution/run_state.h"
#include "model/solution_io.h"

namespace varno {

namespace fs = std::filesystem;

CheckpointSite::CheckpointSite(const std::string& fixedfilename, const std::string& folder, bool anytime)
    : path(output_folder(folder) + fixedfilename + ".checkpoint"),
      temporary_path(output_folder(folder) + "." + fixedfilename + ".checkpoint.tmp"),
      lock_path(output_folder(folder) + "." + fixedfilename + ".checkpoint.lock"),
      blocks_log_path(output_folder(folder) + "." + fixedfilename + ".checkpoint.others"),
      final_paths{output_folder(folder) + fixedfilename + "_output_file.csv",
                  in_folder(folder, fixedfilename + "_report.txt"), in_folder(folder, fixedfilename + "_solution.csv"),
                  anytime ? output_folder(folder) + fixedfilename + "_trace.csv" : std::string()} {}

std::string in_folder(const std::string& folder, const std::string& name) {
    return folder.empty() ? name : folder + "/" + name;
}

std::string output_folder(const std::string& folder) { return folder.empty() ? "./output/" : folder + "/output/"; }

namespace {

[[noreturn]] void refuse(const CheckpointSite& site, const std::string& why) {
    throw FatalError("[ERROR]: Cannot resume from " + site.path + ": " + why + ".\n");
}

// The bytes of a file this program wrote beside its run files: a regular
// file, not reached through a link, read no further than the length it had
// when opened, so that a link planted at its name (to a device, a pipe, a
// file elsewhere) is refused rather than read without end. Empty when there
// is no such file; false when there is something else at the name.
bool read_own_file(const std::string& path, std::string& bytes) {
    bytes.clear();
    long long length = 0;
    const int fd = open_regular_file(path, length);
    if (fd < 0) return errno == ENOENT;
    bytes.resize(static_cast<std::size_t>(length));
    std::size_t have = 0;
    while (have < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + have, bytes.size() - have);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        have += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return have == bytes.size();
}

std::string read_checkpoint(const CheckpointSite& site) {
    std::string bytes;
    if (!read_own_file(site.path, bytes)) refuse(site, "it is not a regular file");
    return bytes;
}

// What a record's bytes become once checked: records of a version 1
// checkpoint were kept whole, and are kept from now on as every later
// checkpoint keeps them, so that the program reads one kind only.
std::shared_ptr<const std::string> rewritten(const std::function<void(ByteWriter&)>& save) {
    std::string bytes;
    ByteWriter out(bytes);
    save(out);
    return std::make_shared<const std::string>(std::move(bytes));
}

// The run records must describe runs that went on in order: the runs whose
// text is all in the final files come first, and every record of a run
// decodes to a run of this instance's shape.
void check_records(const CheckpointSite& site, Checkpoint& c, const Problem& problem) {
    if (c.runs.size() != static_cast<std::size_t>(run_count)) refuse(site, "it is damaged (run count)");
    // The solutions decoded here serve only to prove the records readable and to rewrite old ones,
    // so each goes back to this pool before the next record.
    SolutionPool scratch(problem.customers_num, problem.vehicles_num, *problem.shared);
    const RecordLayout layout = c.version == 1 ? RecordLayout::whole : RecordLayout::routes;
    bool committed_so_far = true;
    for (RunRecord& r : c.runs) {
        // Finished is not enough: a run whose text is still partly in temporary files is not
        // committed. Committed, finished, committed is refused at the third record, because the
        // second has set committed_so_far to false.
        const bool committed = r.kind == RunRecord::Kind::finished && r.all_in_final();
        if (committed && !committed_so_far) refuse(site, "it is damaged (run order)");
        committed_so_far = committed;
        try {
            if (r.kind == RunRecord::Kind::active) {
                ByteReader in(*r.state);
                RunResume resumed = load_run(in, scratch, 3 * problem.customers_num, problem, layout);
                // Bytes left over mean the record is not what the layout says. The throw skips the
                // release further down, so the generation is given back here first.
                if (!in.at_end()) {
                    release_generation(resumed.current, scratch);
                    throw std::invalid_argument("run state");
                }
                // Rewriting reads the decoded solutions, so it has to come before they are
                // released.
                if (layout == RecordLayout::whole)
                    r.state =
                        rewritten([&](ByteWriter& out) { save_run(out, resumed.state, resumed.current, problem); });
                release_generation(resumed.current, scratch);
            } else if (r.kind == RunRecord::Kind::finished) {
                ByteReader in(*r.best);
                Solution* best = load_record(in, scratch, problem, layout);
                const bool whole = in.at_end();
                if (whole && layout == RecordLayout::whole)
                    r.best = rewritten([&](ByteWriter& out) { save_solution(out, *best); });
                // Released before the throw, so that the solution goes back to the pool whether or
                // not the record was whole.
                release_solution(scratch, best);
                if (!whole) throw std::invalid_argument("best");
            }
        } catch (const std::exception&) {
            refuse(site, "it is damaged (run state)");
        }
    }
    // The records are all in the present layout by now, and the version has to agree with them or
    // they would later be decoded as whole ones.
    c.version = checkpoint_version;
    // After the loop committed_so_far is true only if every run is committed, and a summary line
    // makes sense only then.
    if (!c.summary_line.empty() && !committed_so_far) refuse(site, "it is damaged (summary)");
}

// The places must be where this checkpoint's runs can have written: a
// temporary file is the one of that run and file, beside its final file
// (nothing else is ever cut, read or removed on a checkpoint's word), and no
// run's text in a final file ends behind what the checkpoint keeps of it.
void check_places(const CheckpointSite& site, const Checkpoint& c) {
    for (std::size_t k = 0; k < c.runs.size(); ++k) {
        const RunRecord& r = c.runs[k];
        if (r.kind == RunRecord::Kind::not_started) continue;
        for (int f = 0; f < run_file_count; ++f) {
            const FilePlace& p = r.files[static_cast<std::size_t>(f)];
            if (p.in_final) {
                if (p.length > c.final_lengths[f]) refuse(site, "it is damaged (file length)");
            } else if (site.final_paths[f].empty() ||
                       !is_temporary_path_of(p.temporary, site.final_paths[f], static_cast<int>(k) + 1)) {
                refuse(site, "it is damaged (file place)");
            }
        }
    }
}

// The byte of path at `at`, or -1.
int byte_at(const std::string& path, long long at) {
    const InputFile in = open_for_reading(path);
    if (!in || std::fseek(in.get(), static_cast<long>(at), SEEK_SET) != 0) return -1;
    return std::fgetc(in.get());
}

// A finished run's text in a final file ends with its last line, so the
// lengths the checkpoint gives for it and for what follows fall on line ends.
void check_run_ends(const CheckpointSite& site, const Checkpoint& c) {
    for (int f = 0; f < run_file_count; ++f) {
        long long previous = 0;
        for (const RunRecord& r : c.runs) {
            if (r.kind != RunRecord::Kind::finished || !r.all_in_final()) continue;
            const long long end = r.files[static_cast<std::size_t>(f)].length;
            if (end < previous) refuse(site, "it is damaged (file length)");
            if (end > 0 && end != previous && byte_at(site.final_paths[f], end - 1) != '\n')
                refuse(site, "it is damaged (file length)");
            previous = end;
        }
    }
}

// A final file the resume cuts back, open and locked (flock, as the runs
// lock it) until the resume is done.
struct FinalFile {
    int index = 0;
    int fd = -1;
    FinalFile(int i, int d) : index(i), fd(d) {}
    FinalFile(FinalFile&& other) noexcept : index(other.index), fd(std::exchange(other.fd, -1)) {}
    FinalFile(const FinalFile&) = delete;
    ~FinalFile() {
        if (fd >= 0) ::close(fd);
    }
};

// The ends of the blocks other invocations noted, per run file.
std::array<long long, run_file_count> blocks_of_others(const CheckpointSite& site) {
    std::array<long long, run_file_count> last{};
    std::string notes;
    if (!read_own_file(site.blocks_log_path, notes)) refuse(site, site.blocks_log_path + " is not a regular file");
    // Each note is "INDEX END\n"; a torn last note (a full disk) is passed
    // over, not the ones after it.
    std::size_t at = 0;
    while (at < notes.size()) {
        std::size_t end_of_line = notes.find('\n', at);
        if (end_of_line == std::string::npos) end_of_line = notes.size();
        int index = -1;
        long long end = 0;
        const std::string line = notes.substr(at, end_of_line - at);
        if (std::sscanf(line.c_str(), "%d %lld", &index, &end) == 2 && index >= 0 && index < run_file_count)
            last[index] = std::max(last[index], end);
        at = end_of_line + 1;
    }
    return last;
}

// The final files longer than the checkpoint says, each to be cut back:
// only while nobody else writes into it (its lock had at once) and when
// what lies behind the checkpoint's length is this invocation's alone
// (no block of another invocation noted there).
std::vector<FinalFile> files_to_cut(const CheckpointSite& site, const Checkpoint& c) {
    std::vector<FinalFile> cuts;
    for (int f = 0; f < run_file_count; ++f) {
        const std::string& path = site.final_paths[f];
        if (path.empty() || file_length(path) <= c.final_lengths[f]) continue;
        const int fd = ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) throw FatalError("[ERROR]: Cannot write " + path + ".\n");
        cuts.emplace_back(f, fd);
        while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            if (errno == EINTR) continue;
            if (errno == EWOULDBLOCK) refuse(site, "another invocation is writing " + path);
            break;  // a file system without locks
        }
    }
    // Read only once every lock is held: another invocation notes a block
    // while it still holds the file's lock, so every block finished before
    // then is noted by now, and none can be added behind the notes read.
    const std::array<long long, run_file_count> others = blocks_of_others(site);
    for (const FinalFile& cut : cuts) {
        const std::string& path = site.final_paths[cut.index];
        if (others[cut.index] > c.final_lengths[cut.index])
            refuse(site, path + " holds runs of another invocation written after it (" +
                             std::to_string(others[cut.index] - c.final_lengths[cut.index]) +
                             " bytes that cutting it back would lose)");
    }
    return cuts;
}

// A missing file has a negative length and is shown as empty: have -1 and want 500 give "0 bytes,
// 500 expected".
std::string describe(long long have, long long want) {
    return std::to_string(have < 0 ? 0 : have) + " bytes, " + std::to_string(want) + " expected";
}

bool process_alive(long pid) {
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

// The temporary files of the final files, in their folders, that no
// live process leases and that keep does not name.
void remove_strays(const CheckpointSite& site, const std::set<std::string>& keep) {
    for (const std::string& final_path : site.final_paths) {
        if (final_path.empty()) continue;
        const fs::path final_file(final_path);
        const fs::path folder = final_file.has_parent_path() ? final_file.parent_path() : fs::path(".");
        const std::string final_name = final_file.filename().string();
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(folder, error)) {
            const std::string name = entry.path().filename().string();
            const long maker = maker_of_unfinished(name, final_name);
            if (maker == 0 && !is_temporary_of(name, final_name)) continue;
            // A file being made is unleased for a moment before its maker
            // takes the lease: only the maker's end makes it a stray.
            if (maker != 0 && process_alive(maker)) continue;
            const std::string path = final_file.has_parent_path() ? (folder / name).string() : name;
            if (keep.count(path) != 0) continue;
            const FileLease lease = FileLease::try_take(path);
            // Another sweep may have removed the file between this one's
            // opening and locking it, and a new one of the same name be there.
            if (lease.held() && lease.names(path)) ::unlink(path.c_str());
        }
    }
}

// The present lengths of the final files become the base, so a later resume never cuts away text
// that was there before this invocation. A missing file counts as 0 bytes.
Checkpoint fresh(const CheckpointSite& site, const CheckpointIdentity& identity) {
    Checkpoint c;
    c.identity = identity;
    for (int f = 0; f < run_file_count; ++f) {
        const long long length = file_length(site.final_paths[f]);
        c.final_lengths[f] = length < 0 ? 0 : length;
    }
    c.runs.assign(static_cast<std::size_t>(run_count), RunRecord{});
    return c;
}

Checkpoint decoded_checkpoint(const CheckpointSite& site) {
    try {
        return decode_checkpoint(read_checkpoint(site));
    } catch (const CheckpointUnreadable& why) {
        const std::string reason = why.what();
        if (reason == "cut short") refuse(site, "it is cut short");
        if (reason.rfind("version", 0) == 0) refuse(site, "it has " + reason);
        refuse(site, "it is damaged (" + reason + ")");
    }
}

// Every file it names, as long as it says, and nobody else's.
void check_final_files(const CheckpointSite& site, const Checkpoint& c) {
    for (int f = 0; f < run_file_count; ++f) {
        const long long have = file_length(site.final_paths[f]);
        if (have < c.final_lengths[f] && !(have < 0 && c.final_lengths[f] == 0))
            refuse(site, site.final_paths[f] + " is shorter than it says (" + describe(have, c.final_lengths[f]) + ")");
        if (names_a_link(site.final_paths[f])) throw FatalError("[ERROR]: Cannot write " + site.final_paths[f] + ".\n");
    }
}

// Each started run's temporary file, as long as it says, leased to this
// invocation; the names of those leased.
std::set<std::string> lease_temporaries(const CheckpointSite& site, const Checkpoint& c, CheckpointStart& start) {
    std::set<std::string> named;
    for (const RunRecord& r : c.runs) {
        if (r.kind == RunRecord::Kind::not_started) continue;
        for (const FilePlace& p : r.files) {
            if (p.in_final) continue;
            if (names_a_link(p.temporary)) throw FatalError("[ERROR]: Cannot write " + p.temporary + ".\n");
            const long long have = file_length(p.temporary);
            if (have < p.length)
                refuse(site, p.temporary + " is shorter than it says (" + describe(have, p.length) + ")");
            FileLease lease = FileLease::try_take(p.temporary);
            if (!lease.held()) refuse(site, "another invocation is using " + p.temporary);
            named.insert(p.temporary);
            start.leases.emplace(p.temporary, std::move(lease));
        }
    }
    return named;
}

// Checked: now the files go back to where the checkpoint stood.
void cut_back(const CheckpointSite& site, const Checkpoint& c, const std::vector<FinalFile>& cuts) {
    for (const FinalFile& f : cuts)
        if (::ftruncate(f.fd, static_cast<off_t>(c.final_lengths[f.index])) != 0)
            throw FatalError("[ERROR]: Cannot write " + site.final_paths[f.index] + ".\n");
    for (const RunRecord& r : c.runs) {
        if (r.kind == RunRecord::Kind::not_started) continue;
        for (const FilePlace& p : r.files)
            if (!p.in_final && file_length(p.temporary) > p.length) cut_file(p.temporary, p.length);
    }
}

std::string resume_note(const CheckpointSite& site, const Checkpoint& c) {
    std::string note = "varno: resuming from " + site.path + ":";
    std::string done;
    std::string going;
    for (std::size_t k = 0; k < c.runs.size(); ++k) {
        const RunRecord& r = c.runs[k];
        if (r.kind == RunRecord::Kind::finished) done.append(" ").append(std::to_string(k + 1));
        if (r.kind == RunRecord::Kind::active)
            going.append("; run ")
                .append(std::to_string(k + 1))
                .append(" at level ")
                .append(std::to_string(r.level))
                .append(", generation ")
                .append(std::to_string(r.generations));
    }
    note += done.empty() ? " no run done" : " runs done:" + done;
    note += going + ".\n";
    return note;
}

CheckpointStart resume_from(const CheckpointSite& site, NameLock lock, const CheckpointIdentity& identity,
                            const Problem& problem, std::string& note) {
    Checkpoint c = decoded_checkpoint(site);
    const std::string difference = identity_difference(c.identity, identity);
    if (!difference.empty()) refuse(site, "it belongs to another invocation (" + difference + ")");
    check_records(site, c, problem);
    check_places(site, c);
    check_final_files(site, c);
    check_run_ends(site, c);
    const std::vector<FinalFile> cuts = files_to_cut(site, c);
    CheckpointStart start;
    const std::set<std::string> named = lease_temporaries(site, c, start);
    cut_back(site, c, cuts);
    remove_strays(site, named);
    note = resume_note(site, c);

    start.lock = std::move(lock);
    start.content = std::move(c);
    start.resumed = true;
    return start;
}

}  // namespace

CheckpointStart open_checkpoints(const CheckpointSite& site, bool resume, bool keep_checkpoints,
                                 const CheckpointIdentity& identity, const Problem& problem, std::string& note) {
    // Nothing to keep and nothing to resume or clear: the name is not even looked at.
    if (!keep_checkpoints && file_length(site.path) < 0) {
        CheckpointStart none;
        none.content = fresh(site, identity);
        return none;
    }
    NameLock lock = NameLock::try_take(site.lock_path);
    if (!lock.held()) {
        if (resume) refuse(site, "another invocation is using it");
        if (keep_checkpoints)
            note =
                "varno: another invocation in this folder holds " + site.path + ", so this one writes no checkpoint.\n";
        CheckpointStart none;
        none.content = fresh(site, identity);
        return none;
    }
    if (resume && file_length(site.path) >= 0) {
        CheckpointStart start = resume_from(site, std::move(lock), identity, problem, note);
        // A checkpoint whose writing was cut short is of no use to anybody.
        ::unlink(site.temporary_path.c_str());
        return start;
    }

    // Afresh: whatever an earlier invocation left is replaced.
    ::unlink(site.temporary_path.c_str());
    ::unlink(site.blocks_log_path.c_str());
    ::unlink(site.path.c_str());
    remove_strays(site, {});
    CheckpointStart start;
    start.content = fresh(site, identity);
    if (keep_checkpoints) start.lock = std::move(lock);
    return start;
}

}  // namespace varno
