/*
 * Puts the output of runs that go on side by side into run order. head_ names the run whose turn
 * it is: its files may stream to their targets and its console text goes out, while the files of
 * later runs are diverted. A run that is done goes through write_out() and then passed(), which
 * hands the turn to the next run along with the generation count it starts from.
 */
#include "runs/ordered_output.h"

#include <string>

#include "runs/checkpoint_records.h"
#include "runs/run_file.h"
#include "runs/run_outcomes.h"
#include "runs/run_slot.h"
#include "runs/run_tally.h"

namespace varno {

OrderedOutput::OrderedOutput(int runs, OutputFile& console, RunTally& tally, RunOutcomes& outcomes,
                             CheckpointRecords& records, const StopFlag& stop)
    : console_(console),
      tally_(tally),
      outcomes_(outcomes),
      records_(records),
      stop_(stop),
      generations_before_(static_cast<std::size_t>(runs) + 1, 0) {}

void OrderedOutput::place(RunSlot& s, RunFile& file) {
    // The head streams into a file it has just opened, when it can. Its
    // offset is known once it is the head, not before.
    if (head_.load(std::memory_order_acquire) == s.run) {
        // The acquire load of head_ pairs with the release store in passed(), so the counts of the
        // runs before are visible here.
        const int generations = offset(s.run);
        if (file.try_stream(generations)) {
            if (&file == s.file(report_index)) s.generation_offset = generations;
            return;
        }
    }
    file.divert();
}

// s.head remembers that the turn has come, sparing later boundaries the atomic load. A file that
// can't stream yet leaves all_streaming false and is tried again at the next boundary.
void OrderedOutput::at_boundary(RunSlot& s) {
    if (!s.head) {
        if (head_.load(std::memory_order_acquire) != s.run) return;
        s.head = true;
    }
    const std::string text = s.console.take_text();
    if (!text.empty()) console_.write(text);
    if (s.all_streaming) return;
    const int generations = offset(s.run);
    bool all = true;
    for (RunFile* file : s.files()) {
        if (file == nullptr) continue;
        if (file->try_stream(generations)) {
            if (file == s.file(report_index)) s.generation_offset = generations;
        } else {
            all = false;
        }
    }
    s.all_streaming = all;
}

// Returns false when a stop interrupts settling; the run is then neither tallied nor recorded, and
// its files and best stay in the slot. The records come before the release below because the tally
// reads *s.best.
bool OrderedOutput::write_out(RunSlot& s) {
    const std::string text = s.console.take_text();
    console_.write(text);
    const int generations = offset(s.run);
    const auto give_up = [this] { return stop_.requested(); };
    for (RunFile* file : s.files())
        if (file != nullptr && !file->settle(generations, give_up)) return false;
    tally_.record(s.run, *s.best, s.spend);
    outcomes_.record(s);
    records_.written_out(s);
    // Someone following a log sees every run as it is done.
    console_.flush();
    for (const RunFileIndex index : opening_order) s.run_files[index].reset();
    s.drop_best();
    return true;
}

void OrderedOutput::count_past(const RunSlot& s) {
    // The total through this run: an offset of 300 and 120 generations store 420.
    generations_before_[static_cast<std::size_t>(s.run)] = offset(s.run) + s.total_generation;
}

void OrderedOutput::passed(const RunSlot& s) {
    count_past(s);
    // Stored after the count, since the next run may read its offset as soon as it sees itself as
    // head.
    head_.store(s.run + 1, std::memory_order_release);
}

// For a run with nothing left to write: it is tallied and counted so that later offsets and the
// summary include it.
void OrderedOutput::written_before(const RunSlot& s) {
    tally_.record(s.run, *s.best, s.spend);
    count_past(s);
    head_.store(s.run + 1);
}

void OrderedOutput::settle_after_stop(RunSlot& s) {
    std::string text = s.console.take_text();
    // The message that follows is a line of its own.
    if (!text.empty() && text.back() != '\n') text += '\n';
    console_.write(text);
    const int generations = offset(s.run);
    for (RunFile* file : s.files()) {
        if (file == nullptr) continue;
        file->close_target();
        // Giving up at once keeps a stop from waiting here, and the result is ignored.
        file->settle(generations, [] { return true; });
    }
    // The last checkpoint finds the head's text where it went.
    records_.settled(s);
}

}  // namespace varno
