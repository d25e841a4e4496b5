#include "stale/stale_strings.h"

#include <algorithm>
#include <cstring>

#include "source/language_reader.h"
#include "stale/author_date.h"

namespace lexicomp {

void OldMasterTexts::add(uint32_t id, std::string_view text) {
  ids_.push_back(id);
  starts_.push_back(texts_.size());
  texts_ += text;
  texts_ += '\0';
}

const char* OldMasterTexts::find(uint32_t id) const {
  auto found = std::lower_bound(ids_.begin(), ids_.end(), id);
  if (found == ids_.end() || *found != id) return nullptr;
  return texts_.c_str() + starts_[static_cast<size_t>(found - ids_.begin())];
}

OldMasterTexts changed_master_texts(const Master& today, const std::string* old_bytes) {
  OldMasterTexts changed;
  if (old_bytes == nullptr) return changed;
  Run old;
  std::string said;  // an old master's faults are not this run's
  old.diag.capture = &said;
  // An old master that ends at a fatal problem has no texts to compare; running out of memory
  // is not that, and must not pass for "nothing changed".
  if (!survive_fatal_report([&] { read_language_text(old, MASTER_FILE, *old_bytes, true); })) {
    return changed;
  }
  for_each_string(today.table, [&](uint32_t id, const StringEntry& entry) {
    const StringEntry* then = find_string(old.master->table, entry.name);
    if (then != nullptr && std::strcmp(then->master_text, entry.master_text) != 0) {
      changed.add(id, then->master_text);
    }
  });
  return changed;
}

bool same_master_texts(const Master& a, const Master& b) {
  if (a.table.entry_count != b.table.entry_count) return false;
  bool same = true;
  for_each_string(a.table, [&](uint32_t id, const StringEntry& entry) {
    const StringEntry* other = b.table.slots[id];
    same = same && other != nullptr && std::strcmp(entry.name, other->name) == 0 &&
           std::strcmp(entry.master_text, other->master_text) == 0;
  });
  return same;
}

std::vector<StaleString> find_stale_strings(const Master& today, const Translation& translation,
                                            const std::vector<BlameLine>& blame,
                                            const TextsOfCommit& texts_of) {
  std::vector<StaleString> stale;
  if (translation.strings.empty()) return stale;
  // The old text of `id` when `line` came from a commit whose master text differs from today's.
  auto old_text_at = [&](uint32_t id, int32_t line) -> const char* {
    if (line < 1 || static_cast<size_t>(line) > blame.size()) return nullptr;
    const BlameLine& from = blame[static_cast<size_t>(line) - 1];
    if (!from.committed) return nullptr;
    return texts_of(from.commit).find(id);
  };
  for_each_string(today.table, [&](uint32_t id, const StringEntry&) {
    const TranslatedString& own = translation.strings[id];
    if (own.text == nullptr) return;
    // The main line decides; a string judged fresh there may still be stale by a case line.
    std::vector<int32_t> lines{own.line};
    std::vector<int32_t> case_lines;
    for (const CaseVariant& variant : own.cases) case_lines.push_back(variant.line);
    std::sort(case_lines.begin(), case_lines.end());
    lines.insert(lines.end(), case_lines.begin(), case_lines.end());
    for (int32_t line : lines) {
      const char* old_text = old_text_at(id, line);
      if (old_text == nullptr) continue;
      const BlameLine& from = blame[static_cast<size_t>(line) - 1];
      // The text of the line that is stale: a case line shows its own.
      const char* text = own.text;
      for (const CaseVariant& variant : own.cases) {
        if (line != own.line && variant.line == line) text = variant.text;
      }
      stale.push_back(
          {id, line, from.commit, author_date(from.author_time, from.author_tz), old_text, text});
      return;
    }
  });
  std::stable_sort(stale.begin(), stale.end(),
                   [](const StaleString& a, const StaleString& b) { return a.line < b.line; });
  return stale;
}

void report_stale_strings(Run& run, const std::vector<StaleString>& stale) {
  for (const StaleString& one : stale) {
    ScopedLocation at(run.diag, run.translation.file, one.line);
    run.diag.report_warning(
        "String '%s' is stale: translated in %.12s (%s), when its master text "
        "was '%s'",
        run.master->table.slots[one.id]->name, one.commit.c_str(), one.date.c_str(),
        one.old_text.c_str());
  }
}

}  // namespace lexicomp
