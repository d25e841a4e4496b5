#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "history/git_history.h"
#include "run/master.h"
#include "run/run.h"
#include "run/translation.h"

namespace lexicomp {

// The master texts of one commit that differ from today's, by today's id. A string the master
// of that commit lacks, or a master that commit has not or that cannot be read, has none.
// Kept for every commit that a translated line comes from, so held in one block of bytes.
class OldMasterTexts {
 public:
  // Ids in ascending order.
  void add(uint32_t id, std::string_view text);
  // Its text then, or null when the commit gave it the text of today or none.
  const char* find(uint32_t id) const;
  size_t size() const { return ids_.size(); }

 private:
  std::vector<uint32_t> ids_;
  std::vector<size_t> starts_;
  std::string texts_;  // each ends in a NUL
};

// Compare the master file's bytes as a commit had them with today's master; null bytes: the
// commit has no master file. They are read by the master rules, printing nothing.
OldMasterTexts changed_master_texts(const Master& today, const std::string* old_bytes);

// Whether two masters have the same strings: the same names and texts at the same ids.
bool same_master_texts(const Master& a, const Master& b);

// A translated string whose master text changed after the line it was judged by.
struct StaleString {
  uint32_t id = 0;
  int32_t line = 0;         // the translation's line: its main line, else its first stale case line
  std::string commit;       // that line's, 40 hex digits
  std::string date;         // that commit's author date, "2026-03-01"
  std::string old_text;     // the master text as it was in that commit
  std::string translation;  // the text of that line, as the file has it
};

// The master texts of a commit, however they are found; an empty `error` when they were.
using TextsOfCommit = std::function<const OldMasterTexts&(const std::string& commit)>;

// The stale strings of a translation that has been read, in line order, from the blame of its
// file as it is in the working tree (one entry per line). A line not committed yet is fresh.
std::vector<StaleString> find_stale_strings(const Master& today, const Translation& translation,
                                            const std::vector<BlameLine>& blame,
                                            const TextsOfCommit& texts_of);

// One warning per stale string, at its translation line.
void report_stale_strings(Run& run, const std::vector<StaleString>& stale);

}  // namespace lexicomp
