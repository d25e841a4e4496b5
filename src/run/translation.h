#pragma once

#include <cstdint>
#include <deque>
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

// A translated line that the template check refused, with what the check said about it.
struct RejectedLine {
  int32_t line = 0;
  std::string name;      // as written: "NAME" or "NAME.case"
  std::string text;      // the line's text, Latin-1 bytes as in the file
  std::string warnings;  // the check's messages, each ending in a line end
};

// One language's own strings, an overlay on the shared master: nothing here is seen by
// another translation.
struct Translation {
  std::string file;
  std::vector<TranslatedString> strings;    // by id; sized when the file is first read
  std::deque<TextBuffer> text_buffers;      // the file's bytes, cut up in place by the reader
  ParseStore parsed;                        // the commands of the texts taken
  int32_t unknown = 0;                      // lines whose name the master lacks
  const StringEntry* last_found = nullptr;  // of the last line, where the next is looked for
  bool keep_rejected = false;               // for the status page
  std::vector<RejectedLine> rejected_lines;
};

}  // namespace lexicomp
