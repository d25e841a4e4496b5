#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "markup/parsed_text.h"
#include "strings/string_table.h"

namespace lexicomp {

// What one translation file gives one master string.
// One per master id in every translation, so it is kept small.
struct TranslatedString {
  const char* text = nullptr;  // none while untranslated; "NAME::" points at the master text
  CaseList cases;
  const KeptText* parsed = nullptr;  // text's commands, kept by its template check
  int32_t line = 0;
  bool rejected = false;  // a main line for it failed the template check
};

// A translation's records by master id, in pages and directories as the master's slots have
// them: a record for every id of each page the master made, and one shared untranslated page
// (and directory) for the rest, so reading any id below SLOT_COUNT is two loads through them,
// without a test.
class TranslatedStrings {
 public:
  TranslatedStrings() { groups_.fill(UNTRANSLATED_GROUP.data()); }
  TranslatedStrings(const TranslatedStrings&) = delete;
  TranslatedStrings& operator=(const TranslatedStrings&) = delete;
  // A record for every id of `master`, all untranslated; the master must not change after.
  void size_for(const StringTable& master);
  // Until size_for: no translation file was read.
  bool empty() const { return !sized_; }
  const TranslatedString& operator[](uint32_t id) const {
    return groups_[id / GROUP_SIZE][id / PAGE_SIZE % GROUP_PAGES][id % PAGE_SIZE];
  }
  // The record of `id` to fill in, an id the master uses: its page is one of `records_`.
  TranslatedString& slot(uint32_t id) { return const_cast<TranslatedString&>((*this)[id]); }

 private:
  static const TranslatedString UNTRANSLATED_PAGE[PAGE_SIZE];
  static const std::array<const TranslatedString*, GROUP_PAGES> UNTRANSLATED_GROUP;
  std::array<const TranslatedString* const*, GROUP_COUNT> groups_;
  std::vector<const TranslatedString*> directories_;
  std::vector<TranslatedString> records_;
  bool sized_ = false;
};

// A translated line that the template check refused, with what the check said about it.
struct RejectedLine {
  int32_t line = 0;
  std::string name;      // as written: "NAME" or "NAME.case"
  std::string text;      // the line's text, Latin-1 bytes as in the file
  std::string warnings;  // the check's messages, each ending in a line end
};

// A line whose name the master lacks, as the line has it (without a case).
struct UnknownName {
  int32_t line = 0;
  std::string name;
};

// One language's own strings, an overlay on the shared master: nothing here is seen by
// another translation.
struct Translation {
  std::string file;
  TranslatedStrings strings;                // sized when the file is first read
  std::vector<TextBuffer> text_buffers;     // the file's bytes, cut up in place by the reader
  ParseStore parsed;                        // the commands of the texts taken
  int32_t unknown = 0;                      // lines whose name the master lacks
  const StringEntry* last_found = nullptr;  // of the last line, where the next is looked for
  bool keep_rejected = false;               // for the status page
  std::vector<RejectedLine> rejected_lines;
  bool keep_unknown = false;  // for the lint's hints and the status page
  std::vector<UnknownName> unknown_names;
};

}  // namespace lexicomp
