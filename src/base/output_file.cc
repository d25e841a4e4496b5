#include "base/output_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>

namespace lexicomp {
namespace {

// Distinguishes the temporary files of one process, threads included; the pid distinguishes
// processes, so two runs that write the same pack never share a temporary file.
std::atomic<unsigned> temporary_serial{0};

// A fresh name is tried when one is taken: a stale leftover or a planted file only costs a try.
constexpr int TEMPORARY_ATTEMPTS = 100;

// The most one write() hands the kernel. Given megabytes at once, it caches them in 2 MB
// pages, and a virtual machine that reports its free memory to the host gets those back slowly:
// 21 packs of 2.6 MB took 400 ms to write in one write() each, 15 ms in these pieces.
constexpr size_t WRITE_CHUNK = 256 << 10;

bool write_all(int fd, std::string_view bytes) {
  const char* p = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    ssize_t written = ::write(fd, p, std::min(left, WRITE_CHUNK));
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    p += written;
    left -= static_cast<size_t>(written);
  }
  return true;
}

}  // namespace

bool write_and_close(int fd, const std::string& bytes) {
  return write_and_close(fd, std::vector<std::string>{}, bytes);
}

bool write_and_close(int fd, const std::vector<std::string>& pieces, std::string_view last) {
  bool written = true;
  for (const std::string& piece : pieces) written = written && write_all(fd, piece);
  written = written && write_all(fd, last);
  // A full disk can show only at close on some file systems.
  bool closed = ::close(fd) == 0;
  return written && closed;
}

int create_exclusive(const std::string& path) {
  // O_EXCL already refuses a link at the name; O_NOFOLLOW says so for readers of this line.
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
}

int create_temporary(const std::string& path, std::string& name) {
  int fd = -1;
  for (int attempt = 0; attempt < TEMPORARY_ATTEMPTS && fd < 0; ++attempt) {
    name = path + ".tmp." + std::to_string(::getpid()) + "." +
           std::to_string(temporary_serial.fetch_add(1));
    fd = create_exclusive(name);
    if (fd < 0 && errno != EEXIST) break;
  }
  return fd;
}

ReplacedFile& ReplacedFile::operator=(ReplacedFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.take();
  }
  return *this;
}

ReplacedFile::~ReplacedFile() {
  if (fd_ >= 0) ::close(fd_);
}

bool rename_over(const std::string& from, const std::string& to, ReplacedFile* replaced_file) {
  // The file replaced is held (by a handle that opens nothing) until the rename is done: a file
  // system frees the blocks of a file, and may discard them on the disk, when its last
  // reference goes, which would otherwise be inside the rename, under the directory's lock, so
  // that parallel outputs to one directory waited for each other's discards.
  int replaced = ::open(to.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
  bool renamed = std::rename(from.c_str(), to.c_str()) == 0;
  int rename_error = errno;
  if (replaced >= 0) {
    if (replaced_file != nullptr) {
      *replaced_file = ReplacedFile(replaced);
    } else {
      ::close(replaced);
    }
  }
  errno = rename_error;
  return renamed;
}

void replace_file(Diagnostics& diag, const std::string& path, const std::string& bytes) {
  replace_file(diag, path, std::vector<std::string>{}, bytes);
}

ReplacedFile replace_file(Diagnostics& diag, const std::string& path,
                          const std::vector<std::string>& pieces, std::string_view last) {
  std::string temporary;
  int fd = create_temporary(path, temporary);
  if (fd < 0) diag.report_fatal("can't open %s", path.c_str());
  if (!write_and_close(fd, pieces, last)) {
    ::unlink(temporary.c_str());
    diag.report_fatal("can't write %s", path.c_str());
  }
  ReplacedFile replaced;
  if (!rename_over(temporary, path, &replaced)) {
    ::unlink(temporary.c_str());
    diag.report_fatal("rename() failed");
  }
  return replaced;
}

}  // namespace lexicomp
