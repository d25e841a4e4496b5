#include "source/translation_rules.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "base/thread_scratch.h"
#include "lint/lint.h"
#include "lint/near_names.h"
#include "markup/scanner.h"
#include "markup/template_check.h"

namespace lexicomp {

void apply_translation_rules(Run& run, const Definition& definition) {
  Diagnostics& diag = run.diag;
  const StringEntry* entry = definition.entry;
  const char* name = definition.name;
  const char* case_name = definition.case_name;
  const char* text = definition.text;

  // Only a warning: a translation made for another master version still compiles.
  if (entry == nullptr) {
    diag.report_warning("String name '%s' does not exist in master file", name);
    ++run.translation.unknown;
    if (run.translation.keep_unknown) {
      run.translation.unknown_names.push_back({diag.current_line, name});
    }
    return;
  }
  TranslatedString& translated = run.translation.strings.slot(entry->id);
  if (case_name == nullptr && translated.text) {
    diag.report_error("String name '%s' is used multiple times", name);
    return;
  }
  // "NAME::" takes the master text as it is, a shorthand for texts that need no translation.
  if (case_name == nullptr && std::strcmp(text, ":") == 0) {
    translated.text = entry->master_text;
    translated.parsed = entry->parsed;
    translated.line = diag.current_line;
    return;
  }
  // A master text whose faults were reported cannot judge a line: checking would report them
  // again, at this line.
  if (diag.keep_going && run.master->refused(entry->id)) return;
  // Case texts are checked against the base string's master text, as they are encoded with
  // its signature. The master text was parsed by the version pass, the line's text is parsed
  // here, once: what the check takes is encoded from that parse. One scratch per thread, as
  // translations are read in parallel.
  struct MasterCommands;
  struct OwnCommands;
  auto& master_commands = thread_scratch<std::vector<ParsedCommand>, MasterCommands>();
  auto& own_commands = thread_scratch<std::vector<ParsedCommand>, OwnCommands>();
  ParsedText master = parsed_or_parse(entry->parsed, entry->master_text, run.lang, master_commands);
  ParsedText own = parse_text(run.lang, text, own_commands);
  std::string said;
  bool agree;
  {
    // A fatal report unwinds through here: the copy must not outlive `said`.
    CopiedMessages copying(diag, run.translation.keep_rejected ? &said : nullptr);
    agree = check_parsed_against_template(diag, run.lang, own, master, name);
  }
  if (!agree) {
    if (case_name == nullptr) translated.rejected = true;
    if (run.translation.keep_rejected) {
      std::string shown = case_name != nullptr ? std::string(name) + "." + case_name : name;
      run.translation.rejected_lines.push_back({diag.current_line, shown, text, said});
    }
    return;
  }

  if (case_name != nullptr) {
    int32_t case_index = find_case_name(run.lang, diag, case_name, std::strlen(case_name));
    translated.cases.push_front(CaseVariant{case_index, text, diag.current_line,
                                            run.translation.parsed.keep(own, run.lang)});
    return;
  }
  translated.text = text;
  translated.parsed = run.translation.parsed.keep_main(own, run.lang);
  translated.line = diag.current_line;
}

void hint_near_names(Run& run, size_t first) {
  const std::vector<UnknownName>& unknown = run.translation.unknown_names;
  if (first >= unknown.size()) return;
  // Only master names a hint can reach by length go into the set.
  size_t shortest = SIZE_MAX;
  size_t longest = 0;
  for (size_t i = first; i < unknown.size(); ++i) {
    shortest = std::min(shortest, unknown[i].name.size());
    longest = std::max(longest, unknown[i].name.size());
  }
  std::vector<std::string_view> names;
  std::vector<int32_t> lines;
  const TranslatedStrings& own = run.translation.strings;
  for_each_string(run.master->table, [&](uint32_t id, const StringEntry& entry) {
    if (own[id].text != nullptr || own[id].rejected) return;
    std::string_view name(entry.name, name_size(entry));
    if (name.size() + NEAR_EDITS < shortest || name.size() > longest + NEAR_EDITS) return;
    names.push_back(name);
    lines.push_back(entry.line);
  });
  if (names.empty()) return;
  NearNames near(names, lines);
  Diagnostics& diag = run.diag;
  ScopedLocation at_file(diag, run.translation.file, 0);
  for (size_t i = first; i < unknown.size(); ++i) {
    int32_t found = near.nearest(unknown[i].name);
    if (found < 0) continue;
    diag.current_line = unknown[i].line;
    lint_near_name(diag, unknown[i].name.c_str(), std::string(names[found]).c_str());
  }
}

}  // namespace lexicomp
