#pragma once

#include <memory>

#include "evolution/run_files.h"

namespace varno {

class RunFile;
class Checkpointer;
struct RunsSetup;

// Makes a run's files as the caller's setup asks: the final paths, no file
// at all for runs that write none (the output's text kept when outcomes are
// asked for), the trace file with -A 1 only, the blocks noted while the
// checkpoint's name is held.
class RunFileMaker {
public:
    RunFileMaker(const RunsSetup& setup, Checkpointer* checkpointer) : setup_(setup), checkpointer_(checkpointer) {}

    // Null for the trace file when there is none.
    std::unique_ptr<RunFile> make(int run, RunFileIndex index) const;

private:
    const RunsSetup& setup_;
    Checkpointer* checkpointer_;
};

}  // namespace varno
