#pragma once

#include "base/diagnostics.h"
#include "markup/command_table.h"
#include "markup/language_properties.h"
#include "markup/parsed_text.h"

namespace lexicomp {

// The row a consumer is compared as: STRING1..STRING5 as STRING, SKIP as no consumer at all,
// every other row (and nullptr) as itself.
const CommandDef* comparable_command(const CommandDef* row);

// Whether `language_text` uses the commands of its master `template_text`: the same counted
// plain commands with equal parameters in any order, and comparable consumers at every
// argument position. Each difference is a warning naming `name`; all checks always run.
bool check_against_template(Diagnostics& diag, const LanguageProperties& lang,
                            const char* language_text, const char* template_text, const char* name);

// The same for texts parsed already: the template's faults first, then the language text's,
// then the differences, as the check of the texts themselves reports them.
bool check_parsed_against_template(Diagnostics& diag, const LanguageProperties& lang,
                                   const ParsedText& language, const ParsedText& templ,
                                   const char* name);

}  // namespace lexicomp
