#include "markup/template_check.h"

#include "markup/signature.h"

namespace lexicomp {
namespace {

const char* shown_name(const CommandDef* row) { return row != nullptr ? row->name : "<empty>"; }

}  // namespace

const CommandDef* comparable_command(const CommandDef* row) {
  // Names are unique, so the rows named here are found once and then told apart by address:
  // this runs for 64 positions of every translated text.
  static const CommandDef* const string_row = lookup_command("STRING", 6);
  static const CommandDef* const skip_row = lookup_command("SKIP", 4);
  static const CommandDef* const numbered_string_rows[] = {
      lookup_command("STRING1", 7), lookup_command("STRING2", 7), lookup_command("STRING3", 7),
      lookup_command("STRING4", 7), lookup_command("STRING5", 7)};
  if (row == nullptr) return nullptr;
  // STRING1..STRING5 only differ from STRING in how many slots they take; the encoder uses the
  // master's row anyway, so a translation may name any of them.
  for (const CommandDef* numbered : numbered_string_rows) {
    if (row == numbered) return string_row;
  }
  // A skipped argument is never shown, so a translation may leave its position empty.
  if (row == skip_row) return nullptr;
  return row;
}

bool check_against_template(Diagnostics& diag, const LanguageProperties& lang,
                            const char* language_text, const char* template_text,
                            const char* name) {
  bool agree = true;
  // The template goes first so that faults of the master text are reported before the
  // translation's own.
  // Reused from call to call: every translated line is checked, and building and tearing
  // down 64 parameter strings each time cost more than the check. Extraction clears them.
  // One pair per thread, as translations are checked in parallel.
  static thread_local CommandSignature master;
  static thread_local CommandSignature language;
  extract_signature(diag, lang, master, template_text);
  extract_signature(diag, lang, language, language_text);

  if (master.plain_count != language.plain_count) {
    diag.report_warning("%s: template string and language string have a different # of commands",
                        name);
    agree = false;
  }

  for (uint32_t i = 0; i < master.plain_count; ++i) {
    const PlainCommand& wanted = master.plain[i];
    PlainCommand* match = nullptr;
    for (uint32_t j = 0; j < language.plain_count && match == nullptr; ++j) {
      PlainCommand& candidate = language.plain[j];
      if (candidate.command == wanted.command && candidate.param == wanted.param) {
        match = &candidate;
      }
    }
    if (match != nullptr) {
      match->command = nullptr;  // each language command answers one template command only
    } else {
      diag.report_warning("%s: command '%s' exists in template file but not in language file", name,
                          wanted.command->name);
      agree = false;
    }
  }

  for (int32_t position = 0; position < MAX_ARGUMENT_POSITIONS; ++position) {
    const CommandDef* expected = master.by_argument[position];
    const CommandDef* found = language.by_argument[position];
    if (expected != found && comparable_command(expected) != comparable_command(found)) {
      diag.report_warning("%s: Param idx #%d '%s' doesn't match with template command '%s'", name,
                          position, shown_name(found), shown_name(expected));
      agree = false;
    }
  }
  return agree;
}

}  // namespace lexicomp
