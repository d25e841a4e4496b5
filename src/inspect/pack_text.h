#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "inspect/pack_reader.h"
#include "markup/language_properties.h"
#include "markup/signature.h"

namespace lexicomp {

// What a decoded text is shown with. Without a signature, consumers take the name of the
// first row with their code and argument numbers are argument offsets; without a language,
// cases are numbered ({STRING.#2}); genders are named only when `genders_known`.
struct TextNames {
  const CommandSignature* signature = nullptr;  // of the master text of the text's id
  const LanguageProperties* lang = nullptr;
  bool genders_known = false;  // lang's genders are those of the file the pack was made from
  uint8_t plural_form = 0;     // the pack's
};

struct ShownText {
  std::string text;
  // False when compiling `text` in the text's place could not give the decoded bytes: an
  // unknown or stray byte, a consumer that is not the signature's, a choice the language
  // does not allow, a case or gender without a usable name.
  bool exact = true;
};

// A byte shown as a brace code, "{0xNN}".
void append_byte_code(std::string& out, uint8_t b);

// The pieces in the syntax of a language file's text, every code as a brace command.
ShownText show_text(const std::vector<Piece>& pieces, const TextNames& names);

// The case of a definition line (NAME.case): the name of `case_index` in `lang`, or "#N" when
// no name reaches it there, which clears `exact`.
std::string case_line_label(int32_t case_index, const LanguageProperties* lang, bool& exact);

}  // namespace lexicomp
