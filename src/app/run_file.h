#pragma once

#include <functional>
#include <string>

#include "common/output_file.h"

namespace varno {

// The temporary file of a run's final file: beside it, hidden, named after
// it, the process and the run (./output/.F.csv.1234.run3.tmp for
// ./output/F.csv), so that invocations side by side never share one.
std::string temporary_path(const std::string& final_path, long pid, int run);

// One of a run's three files (output, solution, report). The run writes to
// target(): the final file itself while the run streams into it, otherwise a
// temporary file beside it, whose text goes into the final file once the runs
// before have ended. Streaming takes an exclusive lock on the final file, so
// that another invocation's run never puts its lines into the middle of this
// run's block; the lock ends when the target is closed.
//
// A report's temporary text counts its generations from 1; renumbered
// files raise those numbers by the run's offset on the way into the final
// file.
class RunFile {
public:
    // Opens the final file for appending at once, so that a file that cannot
    // be opened stops the run where it always did. Throws FatalError.
    RunFile(const std::string& final_path, int run, bool renumbered);
    // Closes both files and removes the temporary file.
    ~RunFile();
    RunFile(const RunFile&) = delete;
    RunFile& operator=(const RunFile&) = delete;

    // Where the run writes. The object stays the same when the run moves from
    // the temporary to the final file, so a reference to it stays good.
    OutputFile& target() { return target_; }
    bool streaming() const { return streaming_; }

    // Writes to the temporary file, created now.
    void divert();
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

private:
    void append_temporary(int generation_offset);
    void remove_temporary() noexcept;

    std::string final_path_;
    int run_;
    bool renumbered_;
    OutputFile final_;            // open until the run streams into it or settles
    OutputFile target_;           // the final file while streaming, else the temporary one
    std::string temporary_path_;  // empty while there is none
    bool streaming_ = false;
};

}  // namespace varno
