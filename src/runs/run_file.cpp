#include "runs/run_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>

#include "common/durable_file.h"
#include "common/fatal_error.h"
#include "common/line_copy.h"
#include "evolution/run_report.h"

namespace varno {

RunFile::RunFile(const std::string& final_path, int run, bool renumbered, TemporaryFiles* temporaries)
    : final_path_(final_path),
      run_(run),
      renumbered_(renumbered),
      temporaries_(temporaries),
      final_(OutputFile::append(final_path)) {}

RunFile::RunFile()
    : run_(0), renumbered_(false), temporaries_(nullptr), target_(OutputFile::discard()), streaming_(true) {}

std::unique_ptr<RunFile> RunFile::unwritten() { return std::unique_ptr<RunFile>(new RunFile()); }

RunFile::~RunFile() {
    // Members would otherwise close only after this body, so the temporary file would be let go
    // while still open for writing.
    target_ = OutputFile();
    final_ = OutputFile();
    let_temporary_go();
}

void RunFile::divert() {
    if (streaming_ || !temporary_path_.empty()) return;
    temporary_path_ = temporary_path(final_path_, static_cast<long>(::getpid()), run_);
    // Leased before it bears its name: an invocation starting beside this one
    // removes the temporary files of these names that it can lease.
    lease_ = FileLease::create(temporary_path_);
    target_ = OutputFile::append(temporary_path_);
    // A failure is the final file's, as far as the user can tell.
    target_.set_name(final_path_);
}

void RunFile::adopt(const std::string& path, FileLease lease) {
    temporary_path_ = path;
    lease_ = std::move(lease);
    target_ = OutputFile::append(path);
    target_.set_name(final_path_);
}

void RunFile::already_in_final(long long length) {
    // final_start_ stays -1 here, so written_text returns an empty string for such a run.
    final_.close();
    final_length_ = length;
}

void RunFile::append_temporary(int generation_offset) {
    if (temporary_path_.empty()) return;
    target_.close();
    // With an offset of 120, generation 5 goes in as 125; an offset of 0 needs no rewriting.
    if (renumbered_ && generation_offset != 0) {
        append_file(temporary_path_, final_, [generation_offset](std::string_view line, OutputFile& to) {
            write_renumbered(line, generation_offset, to);
        });
    } else {
        append_file(temporary_path_, final_);
    }
    let_temporary_go();
}

void RunFile::head_if_empty() {
    if (!header_.empty() && final_.size() == 0) final_.write(header_);
}

bool RunFile::try_stream(int generation_offset) {
    if (streaming_) return true;
    if (!final_.try_lock()) return false;
    head_if_empty();
    final_start_ = final_.size();
    append_temporary(generation_offset);
    target_ = std::move(final_);
    streaming_ = true;
    return true;
}

// A block is noted while its file's lock is still held: a resume that holds
// the lock has then read every note of the blocks before it.
void RunFile::close_target() {
    const bool streamed = streaming_ && target_.is_open() && !final_path_.empty();
    if (streaming_ && target_.is_open()) final_length_ = target_.size();
    if (streamed) note_block();
    target_.close();
}

void RunFile::note_blocks_in(const std::string& log, const std::string& name_lock, int index) {
    blocks_log_ = log;
    name_lock_ = name_lock;
    index_ = index;
}

void RunFile::note_block() const {
    struct stat st {};
    if (blocks_log_.empty() || final_length_ <= final_start_ || ::lstat(name_lock_.c_str(), &st) != 0) return;
    const std::string line = std::to_string(index_) + " " + std::to_string(final_length_) + "\n";
    const int fd = ::open(blocks_log_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0666);
    // One short write on a file opened for appending: the notes of
    // invocations side by side never mix.
    const bool written = fd >= 0 && ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    if (fd >= 0 && ::close(fd) != 0) throw FatalError("[ERROR]: Cannot write " + blocks_log_ + ".\n");
    if (!written) throw FatalError("[ERROR]: Cannot write " + blocks_log_ + ".\n");
}

bool RunFile::settle(int generation_offset, const std::function<bool()>& give_up) {
    if (!final_.is_open()) return true;  // streamed: closing the target did it
    if (!final_.lock(give_up)) return false;
    head_if_empty();
    final_start_ = final_.size();
    append_temporary(generation_offset);
    final_length_ = final_.size();
    note_block();
    final_.close();
    return true;
}

FilePlace RunFile::place() {
    FilePlace p;
    if (!temporary_path_.empty()) {
        p.temporary = temporary_path_;
        // A finished run waiting to settle has a closed target, so the length comes from the disk.
        p.length = target_.is_open() ? target_.size() : file_length(temporary_path_);
    } else {
        p.in_final = true;
        p.length = target_.is_open() ? target_.size() : final_length_;
    }
    return p;
}

void RunFile::let_temporary_go() noexcept {
    if (temporary_path_.empty()) return;
    if (temporaries_ != nullptr) {
        try {
            temporaries_->dispose(temporary_path_, std::move(lease_));
        } catch (...) {
            // Kept on disk: better than removed while a checkpoint may name it.
        }
    } else {
        ::unlink(temporary_path_.c_str());
    }
    lease_ = FileLease();
    // The empty path makes a later call, such as the destructor's, do nothing.
    temporary_path_.clear();
}

}  // namespace varno
