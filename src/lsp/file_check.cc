/*
 * Runs the reading and packing steps of a normal check over text held in memory, and gives back
 * what they report about one file. Editor text is first converted to the game's set, then read by
 * a Run whose diagnostics go to a local list, and that list is filtered by file and merged with
 * the characters the conversion found. CheckedMaster keeps its Run after loading, because each
 * translation is checked by a second Run built on that master. So load() must come before
 * check_translation(), which otherwise reports just the characters.
 */
#include "lsp/file_check.h"

#include "base/game_charset.h"
#include "lsp/positions.h"
#include "output/header_writer.h"
#include "output/pack_writer.h"
#include "output/version_hash.h"
#include "source/language_reader.h"

namespace lexicomp {
namespace {

// The messages of `said` that name `file`, in the order they came.
void take_messages(std::vector<RecordedMessage>& said, const std::string& file,
                   std::vector<FileDiagnostic>& out) {
  // The text is moved out of `said`, so a second call for the same file would give empty messages.
  for (RecordedMessage& m : said) {
    if (m.file != file) continue;
    FileDiagnostic d;
    d.line = m.line;
    d.level = m.level;
    d.message = std::move(m.message);
    out.push_back(std::move(d));
  }
}

Options server_options() {
  Options options;
  options.check = true;
  options.keep_going = true;
  options.diagnostics = DiagnosticFormat::JSON;
  return options;
}

// Messages by line; the characters the set lacks stand before the line's other messages.
void merge_in_line_order(std::vector<FileDiagnostic>& messages,
                         std::vector<FileDiagnostic> foreign) {
  foreign.insert(foreign.end(), std::make_move_iterator(messages.begin()),
                 std::make_move_iterator(messages.end()));
  std::stable_sort(
      foreign.begin(), foreign.end(),
      [](const FileDiagnostic& a, const FileDiagnostic& b) { return a.line < b.line; });
  messages = std::move(foreign);
}

}  // namespace

ConvertedText convert_editor_text(std::string_view utf8) {
  GameTextFromUtf8 game = game_text_from_utf8(utf8, true);
  ConvertedText out;
  out.bytes = std::move(game.bytes);
  for (const ForeignCharacter& c : game.foreign) {
    FileDiagnostic d;
    d.line = c.line;
    d.column = c.column;
    if (c.stand_in.empty()) {
      d.message = describe_character(c.code_point) +
                  " is not in the game's character set and has no stand-in";
    } else {
      d.level = DiagnosticLevel::WARNING;
      d.message = describe_character(c.code_point) +
                  " is not in the game's character set: checked as its stand-in " +
                  std::string(c.stand_in_shown);
    }
    out.foreign.push_back(std::move(d));
  }
  return out;
}

CheckedMaster::CheckedMaster() : options_(server_options()) {}

void CheckedMaster::load(std::string_view text, bool utf8) {
  std::vector<FileDiagnostic> foreign;
  if (utf8) {
    ConvertedText converted = convert_editor_text(text);
    bytes_ = std::move(converted.bytes);
    foreign = std::move(converted.foreign);
  } else {
    bytes_ = text;
  }
  // These offsets belong to bytes_ as it is now; line() needs both to change together.
  starts_ = line_starts(bytes_);
  run_ = std::make_unique<Run>(options_);
  Run& run = *run_;
  std::vector<RecordedMessage> said;
  run.diag.collected = &said;
  read_ = survive_fatal(run.diag, [&] {
    read_language_text(run, MASTER_FILE, bytes_, true);
    compute_version(run);
  });
  // Done even when the reading ended early, but the result is used below only if it did not.
  const Master& master = finish_master(run);
  if (read_) {
    // The master run's own pass: the pack is encoded for what that finds, never written.
    run.master_run = true;
    // A fatal problem here ends this pass alone: read_ stays true, so translations can still be
    // checked.
    survive_fatal(run.diag, [&] {
      language_pack_pieces(run, UNTRANSLATED_NONE);
      if (!master.failed()) header_text(master.table, master.version_hash);
    });
    run.master_run = false;
  }
  // The Run outlives this call and `said` does not, so the pointer must not stay behind.
  run.diag.collected = nullptr;
  messages_.clear();
  take_messages(said, MASTER_FILE, messages_);
  merge_in_line_order(messages_, std::move(foreign));
}

std::string_view CheckedMaster::line(int32_t line) const {
  if (line < 1) return {};
  return line_of(bytes_, starts_, static_cast<size_t>(line - 1));
}

std::vector<FileDiagnostic> check_translation(const CheckedMaster& checked, const std::string& name,
                                              std::string_view utf8) {
  ConvertedText converted = convert_editor_text(utf8);
  std::vector<FileDiagnostic> out;
  if (checked.master() != nullptr) {
    Run run(*checked.master(), checked.options());
    std::vector<RecordedMessage> said;
    run.diag.collected = &said;
    survive_fatal(run.diag, [&] {
      read_language_text(run, name, converted.bytes, false);
      language_pack_pieces(run, UNTRANSLATED_NONE);
    });
    // Reached after a fatal problem too, so what was said before it is kept.
    take_messages(said, name, out);
  }
  merge_in_line_order(out, std::move(converted.foreign));
  return out;
}

}  // namespace lexicomp
