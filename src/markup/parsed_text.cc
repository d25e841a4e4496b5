#include "markup/parsed_text.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "markup/scanner.h"

namespace lexicomp {

void report_refusal(Diagnostics& diag, const LanguageProperties& lang, const ParsedText& parsed) {
  // The refused command is read again: the scanner knows best what its message shows.
  ScannedCommand scanned;
  scan_next_command(lang, parsed.text + parsed.failure, scanned);
  report_scan_failure(diag, scanned);
}

const KeptText* ParseStore::keep(const ParsedText& parsed, const LanguageProperties& lang) {
  if (parsed.count == 0 && parsed.failure == NO_FAILURE) return nullptr;
  // Case numbers beyond the declared ones belong to an empty case name, which another
  // language (a translation's, with cases of its own) numbers otherwise.
  auto declared = [&lang](int32_t case_index) { return case_index <= lang.case_count; };
  for (uint32_t i = 0; i < parsed.count; ++i) {
    if (!declared(parsed.commands[i].case_index)) return nullptr;
  }
  if (parsed.failure != NO_FAILURE) {
    ScannedCommand refused;
    scan_next_command(lang, parsed.text + parsed.failure, refused);
    if (!declared(refused.case_index)) return nullptr;
  }

  size_t record = sizeof(KeptText) + parsed.count * sizeof(ParsedCommand);
  if (record > block_size_ - block_used_) {
    size_t next = block_size_ == 0 ? FIRST_BLOCK : std::min(2 * block_size_, LARGEST_BLOCK);
    start_block(std::max(next, record));
  }
  unsigned char* room = blocks_.back().get() + block_used_;
  block_used_ += record;
  auto* kept = new (room) KeptText{parsed.text, parsed.count, parsed.failure};
  // Most texts have a command or two: a plain copy costs less than a call.
  auto* commands = reinterpret_cast<ParsedCommand*>(room + sizeof(KeptText));
  for (uint32_t i = 0; i < parsed.count; ++i) commands[i] = parsed.commands[i];
  return kept;
}

const KeptText* ParseStore::keep_main(const ParsedText& parsed, const LanguageProperties& lang) {
  if (parsed.count == 0 && parsed.failure == NO_FAILURE) return &PLAIN_TEXT;
  return keep(parsed, lang);
}

void ParseStore::reserve(size_t bytes) {
  if (blocks_.empty()) start_block(std::max(SMALLEST_RESERVED_BLOCK, bytes));
}

void ParseStore::start_block(size_t size) {
  blocks_.emplace_back(new unsigned char[size]);
  block_size_ = size;
  block_used_ = 0;
}

void ParseStore::clear() {
  blocks_.clear();
  block_size_ = 0;
  block_used_ = 0;
}

ParsedText parsed_or_parse(const KeptText* kept, const char* text, const LanguageProperties& lang,
                           std::vector<ParsedCommand>& scratch) {
  if (kept == &PLAIN_TEXT) return ParsedText{text, nullptr, 0, NO_FAILURE};
  if (kept == nullptr || kept->text != text) return parse_text(lang, text, scratch);
  const auto* commands = reinterpret_cast<const ParsedCommand*>(
      reinterpret_cast<const unsigned char*>(kept) + sizeof(KeptText));
  return ParsedText{kept->text, commands, kept->count, kept->failure};
}

}  // namespace lexicomp
