#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "base/diagnostics.h"
#include "markup/command_table.h"
#include "markup/language_properties.h"

namespace lexicomp {

// One brace command of a text as the scanner read it. Offsets count from the start of the
// text, so a text is at most 4 GiB; the parameter text is the `param_length` bytes in front
// of the closing brace.
struct ParsedCommand {
  uint32_t start = 0;      // the '{'
  uint32_t end = 0;        // just past the closing brace
  int32_t argument = -1;   // the number written before ':', or -1
  uint8_t row = 0;         // position in command_table
  int8_t case_index = -1;  // 1-based case of a '.' suffix, or -1
  uint8_t param_length = 0;
};

inline constexpr uint32_t NO_FAILURE = UINT32_MAX;

// A text scanned once: its commands in text order up to the first one the scanner refused,
// and where that one begins. Every walker of the text reads these instead of scanning it
// again, and has the refusal reported where its own scan would have met it.
struct ParsedText {
  const char* text = nullptr;  // zero-terminated; what the offsets count in
  const ParsedCommand* commands = nullptr;
  uint32_t count = 0;
  uint32_t failure = NO_FAILURE;  // offset of the refused command's '{'
};

// Report the refusal that ended `parsed` as scan_command reports it, at the current file and
// line: the errors return, the fatal ones throw. `lang` is the one `parsed` was made with, or
// one whose case names extend its.
void report_refusal(Diagnostics& diag, const LanguageProperties& lang, const ParsedText& parsed);

// report_refusal where the parse met one; nothing when it reached the end of the text.
inline void report_parse_failure(Diagnostics& diag, const LanguageProperties& lang,
                                 const ParsedText& parsed) {
  if (parsed.failure != NO_FAILURE) report_refusal(diag, lang, parsed);
}

inline const CommandDef& row_of(const ParsedCommand& command) { return command_table[command.row]; }

// The parameter text of `command`, one of `parsed`'s.
inline std::string_view param_of(const ParsedText& parsed, const ParsedCommand& command) {
  return {parsed.text + command.end - 1 - command.param_length, command.param_length};
}

// A parse as a ParseStore keeps it: this, then its `count` commands in the same piece of
// memory, a text with two commands in 48 bytes.
struct KeptText {
  const char* text;
  uint32_t count;
  uint32_t failure;
};
static_assert(sizeof(KeptText) % alignof(ParsedCommand) == 0 &&
                  sizeof(ParsedCommand) % alignof(KeptText) == 0,
              "records one behind the other stay aligned");

// What keep_main gives a main text without commands; it stands for every such text.
inline constexpr KeptText PLAIN_TEXT{nullptr, 0, NO_FAILURE};

// Parsed texts, kept where they are for as long as the store lives.
class ParseStore {
 public:
  // A lasting copy of `parsed` (made with `lang`), or nullptr when none is kept: for a text
  // without commands, which parses again at the cost of one search for '{', and for one whose
  // case numbers hang on case names yet to come (an empty case name takes the first number
  // not yet declared), which must be parsed again under the language it is used with.
  const KeptText* keep(const ParsedText& parsed, const LanguageProperties& lang);
  // The same for the main text of a string, which no other record is made a copy of: one
  // without commands gets PLAIN_TEXT, read back with no search at all.
  const KeptText* keep_main(const ParsedText& parsed, const LanguageProperties& lang);

  // Room for about `bytes` of kept parses in one block, before the first is kept: a file's
  // parses take about half its size, and one allocation for them all spares the other
  // threads of --all the stalls that growing the heap brings. A small file's block is small.
  void reserve(size_t bytes);

  bool empty() const { return blocks_.empty(); }
  // Drop every kept text; pointers to them must be gone first.
  void clear();

 private:
  // Kept texts lie in blocks that never move, each text with its commands in one piece. Each
  // block is twice the one before, up to a limit: a few allocations per file, since growing
  // the heap of a thread's allocator stops the page faults of every other thread meanwhile.
  static constexpr size_t FIRST_BLOCK = 256 << 10;
  static constexpr size_t SMALLEST_RESERVED_BLOCK = 1 << 10;
  static constexpr size_t LARGEST_BLOCK = 4 << 20;
  void start_block(size_t size);
  std::vector<std::unique_ptr<unsigned char[]>> blocks_;
  size_t block_size_ = 0;
  size_t block_used_ = 0;
};

// The parse of `text`: `kept` when it is a parse of `text`, else `text` parsed afresh into
// `scratch`. Kept parses are looked up through records that other code may copy with another
// text (the pseudo pack copies case variants), and some texts are never kept.
ParsedText parsed_or_parse(const KeptText* kept, const char* text, const LanguageProperties& lang,
                           std::vector<ParsedCommand>& scratch);

}  // namespace lexicomp
