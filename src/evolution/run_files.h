#pragma once

namespace varno {

// The files of a run, in the one order they are held in everywhere (its
// writer's targets, its checkpoint places, the final paths); the trace file
// exists only with -A 1 (otherwise its place is an empty final file).
enum RunFileIndex { output_index = 0, report_index = 1, solution_index = 2, trace_index = 3 };
inline constexpr int run_file_count = 4;

}  // namespace varno
