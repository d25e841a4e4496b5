#include "markup/template_check.h"

#include <algorithm>
#include <vector>

#include "base/thread_scratch.h"
#include "markup/scanner.h"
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
  // One pair per thread, as translations are checked in parallel.
  struct TemplateCommands;
  struct LanguageCommands;
  auto& template_commands = thread_scratch<std::vector<ParsedCommand>, TemplateCommands>();
  auto& language_commands = thread_scratch<std::vector<ParsedCommand>, LanguageCommands>();
  ParsedText templ = parse_text(lang, template_text, template_commands);
  ParsedText language = parse_text(lang, language_text, language_commands);
  return check_parsed_against_template(diag, lang, language, templ, name);
}

bool check_parsed_against_template(Diagnostics& diag, const LanguageProperties& lang,
                                   const ParsedText& language, const ParsedText& templ,
                                   const char* name) {
  // Texts without commands agree, and have nothing to report: a third of all lines.
  if (templ.count == 0 && language.count == 0 && templ.failure == NO_FAILURE &&
      language.failure == NO_FAILURE) {
    return true;
  }
  bool agree = true;
  // The template goes first so that faults of the master text are reported before the
  // translation's own.
  // Reused from call to call: every translated line is checked. One pair per thread, as
  // translations are checked in parallel.
  struct MasterSignature;
  struct TranslatedSignature;
  TextSignature& master = thread_scratch<TextSignature, MasterSignature>();
  TextSignature& translated = thread_scratch<TextSignature, TranslatedSignature>();
  signature_of(diag, lang, templ, master);
  signature_of(diag, lang, language, translated);

  if (master.plain_count != translated.plain_count) {
    diag.report_warning("%s: template string and language string have a different # of commands",
                        name);
    agree = false;
  }

  for (uint32_t i = 0; i < master.plain_count; ++i) {
    const TextSignature::Plain& wanted = master.plain[i];
    TextSignature::Plain* match = nullptr;
    for (uint32_t j = 0; j < translated.plain_count && match == nullptr; ++j) {
      TextSignature::Plain& candidate = translated.plain[j];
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

  // Positions behind the last consumer of both are empty in both.
  int32_t position_end = std::max(master.position_end, translated.position_end);
  for (int32_t position = 0; position < position_end; ++position) {
    const CommandDef* expected = master.by_argument[position];
    const CommandDef* found = translated.by_argument[position];
    if (expected != found && comparable_command(expected) != comparable_command(found)) {
      diag.report_warning("%s: Param idx #%d '%s' doesn't match with template command '%s'", name,
                          position, shown_name(found), shown_name(expected));
      agree = false;
    }
  }
  return agree;
}

}  // namespace lexicomp
