// Arbitrary text pairs through the scanner, signature extraction, the template check and the
// encoder: the input is split at its first zero byte into a language text and a template text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "markup/scanner.h"
#include "markup/template_check.h"
#include "output/encoder.h"
#include "output/encoder_state.h"
#include "support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace lexicomp;
  // Exact-size copies, so that reading past a text's zero is caught.
  std::string input(reinterpret_cast<const char*>(data), size);
  size_t split = input.find('\0');
  std::string language = input.substr(0, split);
  std::string templ = split == std::string::npos ? std::string() : input.substr(split + 1);
  templ = templ.substr(0, templ.find('\0'));

  fuzzing::QuietRun quiet;
  Run& run = quiet.run();
  LanguageProperties& lang = run.lang;
  copy_bounded(lang.case_names[0], "nom", sizeof lang.case_names[0]);
  copy_bounded(lang.case_names[1], "gen", sizeof lang.case_names[1]);
  lang.case_count = 2;
  copy_bounded(lang.genders[0], "m", sizeof lang.genders[0]);
  copy_bounded(lang.genders[1], "f", sizeof lang.genders[1]);
  lang.gender_count = 2;
  lang.plural_form = static_cast<uint8_t>(size % 9);
  try {
    char param[PARAM_BUFFER_SIZE];
    int32_t argument;
    int32_t case_index;
    const char* cursor = language.c_str();
    while (scan_command(run.diag, lang, cursor, param, argument, case_index)) {
      if (cursor < language.c_str() || cursor > language.c_str() + language.size()) {
        __builtin_trap();
      }
    }
    if (check_against_template(run.diag, lang, language.c_str(), templ.c_str(), "STR_FUZZ")) {
      Encoder encoder(run);
      extract_signature(run.diag, lang, encoder.enc.current_signature, templ.c_str());
      encoder.enc.current_string = "STR_FUZZ";
      encoder.enc.strict_plural_count = (size & 1) != 0;
      encode_text(encoder, language.c_str());
    }
  } catch (const FatalError&) {
  }
  return 0;
}
