/*
 * Asks the operating system directly through POSIX calls and answers in booleans. A path that
 * cannot be opened or looked at gives false, with no reason kept.
 */
#include "base/directory_names.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstring>
#include <memory>

namespace lexicomp {

bool directory_names(const std::string& dir, std::vector<std::string>& names) {
  names.clear();
  // The pointer closes the listing on every way out, also when adding a name throws.
  std::unique_ptr<DIR, int (*)(DIR*)> listing(opendir(dir.c_str()), closedir);
  if (listing == nullptr) return false;
  while (const dirent* entry = readdir(listing.get())) {
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    names.emplace_back(entry->d_name);
  }
  return true;
}

bool is_regular_file_at(const std::string& path) {
  struct stat status;
  // `status` is filled in only when the call succeeds, so the result is tested before the mode.
  return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

bool is_directory_itself(const std::string& path) {
  struct stat status;
  return lstat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

}  // namespace lexicomp
