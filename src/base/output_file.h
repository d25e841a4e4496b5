#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/diagnostics.h"

namespace lexicomp {

// Create `path` for writing, exclusively and without following a link: nothing that stands at
// the name is ever written through. Returns the descriptor, or -1 with errno set.
int create_exclusive(const std::string& path);

// A new file of a unique name beside `path` ("<path>.tmp.<pid>.<serial>"), created as
// create_exclusive does. Returns the descriptor and sets `name`, or -1 with errno set.
int create_temporary(const std::string& path, std::string& name);

// Write `bytes` to the open descriptor and close it; false when either failed.
bool write_and_close(int fd, const std::string& bytes);
// The same for bytes in pieces: each of `pieces`, then `last`.
bool write_and_close(int fd, const std::vector<std::string>& pieces, std::string_view last);

// The file that a rename replaced, held by a handle that opens nothing: its blocks are freed
// when this lets go of it, at once unless the holder hands the handle on (take()).
class ReplacedFile {
 public:
  ReplacedFile() = default;
  explicit ReplacedFile(int fd) : fd_(fd) {}
  ReplacedFile(ReplacedFile&& other) noexcept : fd_(other.take()) {}
  ReplacedFile& operator=(ReplacedFile&& other) noexcept;
  ~ReplacedFile();
  ReplacedFile(const ReplacedFile&) = delete;
  ReplacedFile& operator=(const ReplacedFile&) = delete;

  // The handle, no longer this one's to close; -1 when no file was replaced.
  int take() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_ = -1;
};

// rename(from, to), with the freeing of a file replaced at `to` left until after it: into
// `replaced` when given, else at once. False with errno set when the rename failed.
bool rename_over(const std::string& from, const std::string& to, ReplacedFile* replaced = nullptr);

// Replace `path` with `bytes` so that readers see the old file or the new one, never a part:
// the bytes go to a temporary file of a unique name beside it, which is renamed over it when
// complete (a link at `path` is replaced, never its target). On any failure the old file stays
// as it was and the temporary file is removed. Fatal "can't open %s", "can't write %s" (with
// `path`) or "rename() failed".
void replace_file(Diagnostics& diag, const std::string& path, const std::string& bytes);
// The same for bytes in pieces: each of `pieces`, then `last`. Returns the file it replaced,
// for a caller that lets go of it later.
ReplacedFile replace_file(Diagnostics& diag, const std::string& path,
                          const std::vector<std::string>& pieces, std::string_view last = {});

}  // namespace lexicomp
