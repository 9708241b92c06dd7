/*
 * Turns the setup's paths into RunFile objects, one call for each run and file index. The trace
 * file may be absent, which the caller sees as null and has to check for; any other index gives an
 * object, even when nothing is written.
 */
#include "runs/run_file_maker.h"

#include "checkpoint/checkpointer.h"
#include "runs/run_file.h"
#include "runs/runs_setup.h"

namespace varno {

std::unique_ptr<RunFile> RunFileMaker::make(int run, RunFileIndex index) const {
    if (index == trace_index) {
        if (!setup_.written || setup_.files[trace_index].empty()) return nullptr;
        auto file = std::make_unique<RunFile>(setup_.files[trace_index], run, false, checkpointer_);
        file->set_header("run,generation,seconds,cost,feasible,event\n");
        if (!setup_.blocks_log.empty()) file->note_blocks_in(setup_.blocks_log, setup_.name_lock, index);
        return file;
    }
    if (!setup_.written) return RunFile::unwritten();
    // The comparison is true for the report alone, so no other file has its numbers raised by the
    // run's offset.
    auto file = std::make_unique<RunFile>(setup_.files[static_cast<std::size_t>(index)], run, index == report_index,
                                          checkpointer_);
    if (!setup_.blocks_log.empty()) file->note_blocks_in(setup_.blocks_log, setup_.name_lock, index);
    return file;
}

}  // namespace varno
