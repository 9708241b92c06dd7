#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace varno {

// Replaces the file at path with bytes so that whatever stops the process or
// the machine, path holds either its old content or the new one, whole: the
// bytes go to temporary_path first, reach the disk (fsync), and are renamed
// over path, and the folder's entry is synced too. Throws
// FatalError("[ERROR]: Cannot write NAME.\n") on any failure, path then
// unchanged. between_chunks, when given, is called between the writes of a
// large content (for tests that stop a process in the middle).
void replace_durably(const std::string& path, const std::string& temporary_path, std::string_view bytes,
                     const std::string& name, const std::function<void()>& between_chunks = {});
// The same with the content in pieces, written one after the other.
void replace_durably(const std::string& path, const std::string& temporary_path,
                     const std::vector<std::string_view>& pieces, const std::string& name,
                     const std::function<void()>& between_chunks = {});

// Makes the file at path reach the disk as far as it has been written.
// Throws FatalError("[ERROR]: Cannot write NAME.\n").
void sync_file(const std::string& path, const std::string& name);

// The length of the file at path; -1 when there is none.
long long file_length(const std::string& path);

// Opens path for reading only when it is a regular file reached without a
// link: a link planted at the name, a pipe (which would block the open or
// the read) or a device (which would never end) is refused. The descriptor,
// with the file's length in length; -1 otherwise, errno ENOENT when nothing
// is there and EINVAL when something other than a regular file is.
int open_regular_file(const std::string& path, long long& length);

// Opens path (with flags, O_CREAT among them) as a file made here and now:
// never through a symbolic link, and over nothing but a plain file an
// earlier process left there (removed first). -1 when something else is
// there or the file cannot be made.
int create_exclusively(const std::string& path, int flags, int mode);

// Whether path is a symbolic link (not where it points).
bool names_a_link(const std::string& path);

// Cuts the file at path (never where a link there points) back to length bytes. Throws
// FatalError("[ERROR]: Cannot write PATH.\n").
void cut_file(const std::string& path, long long length);

}  // namespace varno
