/*
 * Gets a run's text into its final file under a lock, by way of a temporary file while the final
 * one is not the target. After divert, try_stream may switch target_ to the locked final file;
 * otherwise close_target and then settle bring the text over. Both ways go through
 * append_temporary, which deletes the temporary file afterwards.
 */
#include "app/run_file.h"

#include <unistd.h>

#include "common/line_copy.h"
#include "evolution/run_report.h"

namespace varno {

std::string temporary_path(const std::string& final_path, long pid, int run) {
    const std::size_t slash = final_path.rfind('/');
    const std::size_t name_at = slash == std::string::npos ? 0 : slash + 1;
    return final_path.substr(0, name_at) + "." + final_path.substr(name_at) + "." + std::to_string(pid) + ".run" +
           std::to_string(run) + ".tmp";
}

RunFile::RunFile(const std::string& final_path, int run, bool renumbered)
    : final_path_(final_path), run_(run), renumbered_(renumbered), final_(OutputFile::append(final_path)) {}

// Text still in the temporary file is dropped here, so try_stream or settle has to succeed first
// if it is to be kept.
RunFile::~RunFile() {
    target_ = OutputFile();
    final_ = OutputFile();
    remove_temporary();
}

void RunFile::divert() {
    if (streaming_ || !temporary_path_.empty()) return;
    temporary_path_ = temporary_path(final_path_, static_cast<long>(::getpid()), run_);
    target_ = OutputFile::create(temporary_path_);
    // A failure is the final file's, as far as the user can tell.
    target_.set_name(final_path_);
}

void RunFile::append_temporary(int generation_offset) {
    if (temporary_path_.empty()) return;
    // Closed before the file is read back, so that everything written to the target is in it.
    target_.close();
    if (renumbered_ && generation_offset != 0) {
        append_file(temporary_path_, final_, [generation_offset](std::string_view line, OutputFile& to) {
            write_renumbered(line, generation_offset, to);
        });
    } else {
        append_file(temporary_path_, final_);
    }
    remove_temporary();
}

bool RunFile::try_stream(int generation_offset) {
    if (streaming_) return true;
    if (!final_.try_lock()) return false;
    // The earlier text goes in before target_ becomes the final file, which keeps the run's lines
    // in order.
    append_temporary(generation_offset);
    target_ = std::move(final_);
    streaming_ = true;
    return true;
}

void RunFile::close_target() { target_.close(); }

bool RunFile::settle(int generation_offset, const std::function<bool()>& give_up) {
    if (!final_.is_open()) return true;  // streamed: closing the target did it
    if (!final_.lock(give_up)) return false;
    append_temporary(generation_offset);
    final_.close();
    return true;
}

void RunFile::remove_temporary() noexcept {
    if (temporary_path_.empty()) return;
    ::unlink(temporary_path_.c_str());
    temporary_path_.clear();
}

}  // namespace varno
