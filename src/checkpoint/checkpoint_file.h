#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "common/digest.h"
#include "evolution/run_files.h"

namespace varno {

// One invocation makes this many runs, seeded 1 to run_count.
inline constexpr int run_count = 10;

// What makes two invocations the same invocation: their results depend on
// these and on nothing else (not on -j, nor on the checkpoint interval).
struct CheckpointIdentity {
    int technique = 0;  // as the user numbers it, 1 to 4
    int seed = 1;
    double start_temperature = 0.0;
    double coolingRate = 0.0;
    int maxIterations = 0;
    int stall_limit = 0;
    int generation_budget = 0;
    double time_budget = 0.0;  // seconds, fractions kept exactly
    // -V: the fleet, when it is not the one the instance file gives; 0 otherwise
    int vehicles = 0;
    int anytime = 0;       // -A: a trace of its own is kept with the run files
    std::string filename;  // the instance's base name, which the output file shows
    Digest instance{};     // of the instance file's content
    Digest shared{};       // of the shared-route file's content

    bool operator==(const CheckpointIdentity&) const = default;
};

// How the first difference between a checkpoint's identity and this
// invocation's reads in a message ("the instance file differs"); empty when
// they are the same.
std::string identity_difference(const CheckpointIdentity& saved, const CheckpointIdentity& now);

// Where a run's text of one file stands: in the final file (the run is or
// was its writer), or in a temporary file of its own of that length.
struct FilePlace {
    bool in_final = false;
    std::string temporary;  // when not in the final file
    long long length = 0;   // of the final file up to the end of the run's text, or of the temporary file

    bool operator==(const FilePlace&) const = default;
};

// One run as a checkpoint keeps it.
struct RunRecord {
    enum class Kind : std::uint8_t { not_started = 0, active = 1, finished = 2 };
    Kind kind = Kind::not_started;
    std::array<FilePlace, run_file_count> files{};
    // active: the run's state and generation (save_run); its level and
    // generations again, for a note that needs no decoding
    std::shared_ptr<const std::string> state;
    int level = 0;
    int generations = 0;
    // finished: what the tally needs
    double spend = 0.0;
    int total_generation = 0;
    std::shared_ptr<const std::string> best;  // save_solution

    // Every file's text is in its final file: nothing of it is elsewhere.
    bool all_in_final() const {
        for (const FilePlace& f : files)
            if (!f.in_final) return false;
        return true;
    }
};

struct Checkpoint {
    CheckpointIdentity identity;
    // How far each final file holds text of this invocation that goes on:
    // what lies behind is cut away on resuming.
    std::array<long long, run_file_count> final_lengths{};
    std::vector<RunRecord> runs;  // one per run, run 1 first
    // Written once every run is done and committed: the summary line that is
    // appended next, so that a resume finds out whether it was.
    std::string summary_line;
    // Of the bytes it was read from: the run states and best solutions of a
    // version 1 checkpoint keep every record whole (RecordLayout::whole).
    // Written always as checkpoint_version.
    std::uint32_t version = 0;
};

// Why a file could not be read as a checkpoint: "cut short", "checksum", ...
class CheckpointUnreadable : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Version 2 compresses what version 1 kept plain and keeps each record as
// its routes and transfer flags; version 3 keeps the time budget as a
// fraction and the fleet; version 4 adds the trace file's places and -A to
// the identity. Versions 1 to 3 are still read: their whole seconds, their
// fleet (the file's) and their lack of a trace are the same invocation's today.
inline constexpr std::uint32_t checkpoint_version = 4;
inline constexpr std::uint32_t oldest_checkpoint_version = 1;

// The bytes of a checkpoint in pieces: its own small parts, and the run
// states and best solutions shared with the records rather than copied (a
// run's state on a thousand customers is tens of megabytes).
class CheckpointBytes {
public:
    std::vector<std::string_view> pieces() const;
    std::size_t size() const;
    std::string joined() const;

private:
    friend CheckpointBytes encode_checkpoint_pieces(const Checkpoint& c);
    std::vector<std::shared_ptr<const std::string>> parts_;
};

// The bytes of a checkpoint: a header with its version, its length and its
// content's length, the content compressed by zstd, and a SHA-256 of
// everything before it. The compression is the costly part: done by whoever
// writes the checkpoint, never by a run.
CheckpointBytes encode_checkpoint_pieces(const Checkpoint& c);
inline std::string encode_checkpoint(const Checkpoint& c) { return encode_checkpoint_pieces(c).joined(); }

// Throws CheckpointUnreadable. Checks the frame (length, checksum, version,
// machine kind, the content's length once decompressed) and the content's
// own consistency, not the run states inside. Reads versions 1 to 4.
Checkpoint decode_checkpoint(std::string_view bytes);

}  // namespace varno
