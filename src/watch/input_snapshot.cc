/*
 * Boils each file a run reads down to one number and tells which files differ between two such
 * snapshots. The watch loop takes a snapshot before its first run and another once events have
 * gone quiet, and runs again if changed_inputs names a file. Before that, input_directories gives
 * it the directories to watch and may_be_input filters the events. These two must agree with
 * take_snapshot on what an input is, or a change would go unnoticed.
 */
#include "watch/input_snapshot.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string_view>

#include "base/directory_names.h"
#include "base/file_bytes.h"

namespace lexicomp {
namespace {

namespace fs = std::filesystem;

constexpr uint64_t ABSENT = 0;

// Never 0, so that an empty file differs from a missing one. The library's hash of a whole
// string is several times faster than a byte loop, which matters for megabytes of inputs.
uint64_t fingerprint(std::string_view bytes) {
  uint64_t hash = std::hash<std::string_view>{}(bytes) ^ bytes.size();
  return hash == ABSENT ? 1 : hash;
}

uint64_t file_fingerprint(const std::string& path) {
  FileBytes bytes = read_file_bytes(path);
  // A file that exists but cannot be read counts as missing, so its becoming readable again is a
  // change.
  if (!bytes.read) return ABSENT;
  return fingerprint({bytes.buffer.c_str(), bytes.buffer.size()});
}

bool ends_in_txt(const std::string& name) {
  // For a shorter name, size() - 4 would wrap around and substr would throw.
  if (name.size() < 4) return false;
  std::string tail = name.substr(name.size() - 4);
  std::transform(tail.begin(), tail.end(), tail.begin(), [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  });
  return tail == ".txt";
}

std::string directory_of(const std::string& path) {
  // Normalized so that spellings compare equal: "./lang/de.txt" and "lang/de.txt" both give
  // "lang", and a bare "de.txt" gives ".".
  std::string dir = fs::path(path).lexically_normal().parent_path().string();
  return dir.empty() ? "." : dir;
}

std::string name_of(const std::string& path) { return fs::path(path).filename().string(); }

}  // namespace

InputSnapshot take_snapshot(const Options& options) {
  InputSnapshot snapshot;
  snapshot[MASTER_FILE] = file_fingerprint(MASTER_FILE);
  if (!options.all) {
    snapshot[options.translation_file] = file_fingerprint(options.translation_file);
    return snapshot;
  }
  std::vector<std::string> names;
  directory_names("lang", names);
  for (const std::string& name : names) {
    if (name[0] == '.' || !ends_in_txt(name)) continue;
    std::string path = "lang/" + name;
    snapshot[path] = file_fingerprint(path);
  }
  return snapshot;
}

std::vector<std::string> changed_inputs(const InputSnapshot& before, const InputSnapshot& after) {
  std::vector<std::string> changed;
  for (const auto& [name, print] : after) {
    auto old = before.find(name);
    if (old == before.end() || old->second != print) changed.push_back(name);
  }
  // Covers names that dropped out of the listing under --all. A single translation that is gone
  // keeps its entry, with ABSENT, and is caught above.
  for (const auto& [name, print] : before) {
    if (after.count(name) == 0) changed.push_back(name);
  }
  // Each loop runs in name order, but the gone names come after the others until sorted.
  std::sort(changed.begin(), changed.end());
  return changed;
}

std::string change_line(const std::vector<std::string>& changed) {
  std::string line = "--- ";
  for (size_t i = 0; i < changed.size(); ++i) line += (i == 0 ? "" : ", ") + changed[i];
  return line + " changed: run again ---\n";
}

bool may_be_input(const Options& options, const std::string& dir, const std::string& name) {
  if (dir == directory_of(MASTER_FILE) && name == name_of(MASTER_FILE)) return true;
  if (options.all) return dir == "lang" && !name.empty() && name[0] != '.' && ends_in_txt(name);
  return dir == directory_of(options.translation_file) && name == name_of(options.translation_file);
}

std::vector<std::string> input_directories(const Options& options) {
  std::vector<std::string> dirs{directory_of(MASTER_FILE)};
  // Under --all the master's directory stands for "lang" too, which may_be_input compares as plain
  // text.
  if (!options.all) {
    std::string dir = directory_of(options.translation_file);
    if (dir != dirs[0]) dirs.push_back(dir);
  }
  return dirs;
}

}  // namespace lexicomp
