#pragma once

#include <array>
#include <map>
#include <string>

#include "checkpoint/checkpoint_file.h"
#include "common/file_lock.h"
#include "model/problem.h"

namespace varno {

// A file of the working folder as the program names it (name itself), or
// the same file in folder, which stands for the working folder ("" for the
// working folder itself).
std::string in_folder(const std::string& folder, const std::string& name);
// The working folder's ./output/, or folder's output/, with its final '/'.
std::string output_folder(const std::string& folder);

// The files of one checkpoint name (one shared-route file's name, FIXED):
// the checkpoint ./output/FIXED.checkpoint, where it is written before it
// replaces the old one, the lock file that says who holds the name, and the
// final run files it keeps account of: three, and with anytime the trace
// file ./output/FIXED_trace.csv (otherwise its path is empty: no file). They
// lie in the working folder as the program names them, or, given a folder, in
// that folder as they would lie in a working folder there
// (FOLDER/output/FIXED.checkpoint).
struct CheckpointSite {
    explicit CheckpointSite(const std::string& fixedfilename, const std::string& folder = "", bool anytime = false);

    std::string path;
    std::string temporary_path;
    std::string lock_path;
    // Where invocations that do not hold the name note the ends of the blocks
    // they put into the run files while it is held (RunFile::note_blocks_in).
    std::string blocks_log_path;
    std::array<std::string, run_file_count> final_paths;
};

// How an invocation begins with respect to checkpoints.
struct CheckpointStart {
    // Held: this invocation owns the name and keeps the checkpoint; empty:
    // it writes none.
    NameLock lock;
    // What to begin with: the checkpoint resumed, or a fresh one (no run
    // started, the final files as long as they are now).
    Checkpoint content;
    bool resumed = false;
    // The temporary files the resumed runs write on, leased.
    std::map<std::string, FileLease> leases;
};

// Takes the checkpoint name, if nobody else has it, and either resumes the
// checkpoint there (resume, and one exists) or starts afresh, replacing any
// old one. A resume is checked whole before anything is touched: the
// checkpoint (its checksum, version, identity and run states) and every file
// it names; then the run files are cut back to the lengths it gives and the
// stray temporary files of these run files (of no live process) are
// removed. A run file that another invocation wrote blocks into after the
// checkpoint's length (noted in the site's blocks log), or that another
// process is writing now, is not cut: the resume is refused. Throws
// FatalError ("[ERROR]: Cannot resume from PATH: why.\n")
// with nothing changed. With keep_checkpoints false (-K 0) the name is held
// only to resume or to clear an old checkpoint. A note for the user goes to
// note (one line), when there is something to say.
CheckpointStart open_checkpoints(const CheckpointSite& site, bool resume, bool keep_checkpoints,
                                 const CheckpointIdentity& identity, const Problem& problem, std::string& note);

}  // namespace varno
