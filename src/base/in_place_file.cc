/*
 * Finds the file behind a link and reads and reapplies permission bits, turning failures into
 * fallback values.
 */
#include "base/in_place_file.h"

#include <sys/stat.h>

#include <filesystem>
#include <system_error>

namespace lexicomp {

namespace fs = std::filesystem;

std::string in_place_target(const std::string& file) {
  std::error_code error;
  if (!fs::is_symlink(fs::symlink_status(file, error))) return file;
  // Follows a whole chain of links; a dangling one fails here and yields `file`.
  fs::path target = fs::canonical(file, error);
  return error ? file : target.string();
}

int file_mode(const std::string& path) {
  struct stat status;
  if (::stat(path.c_str(), &status) != 0) return -1;
  // The mask drops the file type: 0100644 becomes 0644.
  return static_cast<int>(status.st_mode & 07777);
}

void restore_mode(const std::string& path, int mode) {
  if (mode >= 0) ::chmod(path.c_str(), static_cast<mode_t>(mode));
}

}  // namespace lexicomp
