#include "output/output_file.h"

#include <cstdio>

namespace lexicomp {
namespace {

// False when the file could not be created; reports "can't write" itself otherwise.
bool try_write(Diagnostics& diag, const std::string& path, const std::string& bytes,
               const std::string& shown) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // A full disk often shows only when the buffer is flushed at close.
  bool closed = std::fclose(file) == 0;
  if (!written || !closed) {
    std::remove(path.c_str());
    diag.report_fatal("can't write %s", shown.c_str());
  }
  return true;
}

}  // namespace

void write_whole_file(Diagnostics& diag, const std::string& path, const std::string& bytes) {
  if (!try_write(diag, path, bytes, path)) diag.report_fatal("can't open %s", path.c_str());
}

void replace_file(Diagnostics& diag, const std::string& path, const std::string& bytes) {
  std::string temporary = path + ".tmp";
  if (!try_write(diag, temporary, bytes, path)) diag.report_fatal("can't open %s", path.c_str());
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    std::remove(temporary.c_str());
    diag.report_fatal("rename() failed");
  }
}

}  // namespace lexicomp
