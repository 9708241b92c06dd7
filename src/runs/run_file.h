#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "checkpoint/checkpoint_file.h"
#include "checkpoint/temporary_files.h"
#include "common/file_lock.h"
#include "common/output_file.h"

namespace varno {

// One of a run's three files (output, solution, report). The run writes to
// target(): the final file itself while the run streams into it, otherwise a
// temporary file beside it, whose text goes into the final file once the runs
// before have ended. Streaming takes an exclusive lock on the final file, so
// that another invocation's run never puts its lines into the middle of this
// run's block; the lock ends when the target is closed. A temporary file is
// leased (locked) by its writer as long as it exists, so that a resume
// never removes another live invocation's.
//
// A report's temporary text counts its generations from 1; renumbered
// files raise those numbers by the run's offset on the way into the final
// file.
class RunFile {
public:
    // Opens the final file for appending at once, so that a file that cannot
    // be opened stops the run where it always did. Throws FatalError. The
    // temporary file goes to temporaries when done with (removed at once when
    // there are none).
    RunFile(const std::string& final_path, int run, bool renumbered, TemporaryFiles* temporaries = nullptr);
    // A run file that touches no disk: the run's text is dropped as it is
    // written. It streams from the start and has nothing to settle.
    static std::unique_ptr<RunFile> unwritten();
    // Closes both files and lets the temporary file go.
    ~RunFile();
    RunFile(const RunFile&) = delete;
    RunFile& operator=(const RunFile&) = delete;

    // Where the run writes. The object stays the same when the run moves from
    // the temporary to the final file, so a reference to it stays good.
    OutputFile& target() { return target_; }
    bool streaming() const { return streaming_; }

    // A line that heads the final file: written, under the file's lock, in
    // front of the run's text when the file is still empty then.
    void set_header(std::string header) { header_ = std::move(header); }

    // Writes to the temporary file, created now.
    void divert();
    // Writes on at the end of an existing temporary file of this run, which
    // lease holds (a resumed run's).
    void adopt(const std::string& path, FileLease lease);
    // This file's text is in the final file already, up to length (a resumed
    // run's that finished before): nothing is left to write or settle.
    void already_in_final(long long length);
    // Makes the final file the target if its lock can be had at once: what
    // the temporary file holds goes in first. False when another process
    // holds the lock (the run keeps writing to the temporary file).
    bool try_stream(int generation_offset);
    // The run is done writing: closes the target, which ends a final file's lock.
    void close_target();
    // After close_target: moves the temporary file's text into the final file
    // under its lock, then closes it. While another process holds the lock it
    // waits, asking give_up now and then; false when it gave up.
    bool settle(int generation_offset, const std::function<bool()>& give_up);

    // While the file at name_lock exists (another invocation holds the
    // checkpoint name of these run files), every block this run puts into the
    // final file is noted in log as a line "INDEX END": the file's index and
    // its length after the block, so that the holder's resume never cuts it
    // away. Throws FatalError when the note cannot be written.
    void note_blocks_in(const std::string& log, const std::string& name_lock, int index);

    // Where the run's text stands now, everything written so far handed to
    // the system: in the final file up to its length, or in the temporary
    // file. Throws FatalError when a write fails.
    FilePlace place();

private:
    RunFile();
    void append_temporary(int generation_offset);
    void head_if_empty();
    void let_temporary_go() noexcept;
    void note_block() const;

    std::string final_path_;
    int run_;
    bool renumbered_;
    TemporaryFiles* temporaries_;
    OutputFile final_;            // open until the run streams into it or settles
    OutputFile target_;           // the final file while streaming, else the temporary one
    std::string temporary_path_;  // empty while there is none
    FileLease lease_;             // on the temporary file
    std::string header_;          // empty: none
    bool streaming_ = false;
    // Where this run's text begins in the final file, once it goes in, and
    // the final file's length at its end, once closed.
    long long final_start_ = -1;
    long long final_length_ = -1;
    std::string blocks_log_;  // empty: the blocks are nobody's business
    std::string name_lock_;
    int index_ = 0;
};

}  // namespace varno
