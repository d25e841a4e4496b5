// Input bytes steer a generator of well-formed language files, so that fuzzing reaches the
// encoder, the choices and the pack writer instead of stopping at syntax errors.
#include <cstddef>
#include <cstdint>
#include <string>

#include "markup/command_table.h"
#include "support.h"

namespace {

class Steer {
 public:
  Steer(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  // The next byte, or 0 once the input is used up, so generation always ends.
  uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
  int below(int n) { return byte() % n; }
  bool done() const { return at_ >= size_; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

const char* const WORDS[] = {"a",
                             "item",
                             "items",
                             "\"two words\"",
                             "\"\"",
                             "x y",
                             "\xC3\xA9t\xC3\xA9",
                             "+1",
                             "-1",
                             "0",
                             "1",
                             "0x1",
                             "m",
                             "f",
                             "n",
                             "nom",
                             "gen"};

std::string word(Steer& s) { return WORDS[s.below(sizeof WORDS / sizeof WORDS[0])]; }

std::string words(Steer& s, int most) {
  std::string out;
  for (int n = s.below(most + 1); n > 0; --n) out += " " + word(s);
  return out;
}

std::string command(Steer& s) {
  const lexicomp::CommandDef& row = lexicomp::command_table[s.below(lexicomp::COMMAND_COUNT)];
  std::string out = "{";
  if (row.consumes > 0 && s.below(4) == 0) out += std::to_string(s.below(6)) + ":";
  out += row.name;
  if ((row.flags & lexicomp::CASE_ALLOWED) != 0 && s.below(3) == 0)
    out += s.below(2) ? ".nom" : ".gen";
  switch (row.emitter) {
    case lexicomp::EMIT_SETX:
      out += " " + std::to_string(s.below(300) - 20);
      break;
    case lexicomp::EMIT_SETXY:
      out += " " + std::to_string(s.below(300)) + " " + std::to_string(s.below(300));
      break;
    case lexicomp::EMIT_PLURAL_CHOICE:
      out += words(s, 5);
      break;
    case lexicomp::EMIT_GENDER_CHOICE:
      out += s.below(2) ? "=" + word(s) : words(s, 4);
      break;
    default:
      if (s.below(16) == 0) out += " junk";
  }
  return out + "}";
}

std::string text(Steer& s) {
  std::string out;
  for (int n = s.below(8); n > 0; --n) out += s.below(3) == 0 ? word(s) + " " : command(s);
  return out;
}

std::string pragmas(Steer& s) {
  std::string out = "##plural " + std::to_string(s.below(9)) + "\n";
  out += "##gender" + std::string(s.below(2) ? " m f" : " m f n") + "\n";
  out += "##case nom gen\n";
  if (s.below(2)) out += "##name Name " + word(s) + "\n";
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Steer s(data, size);
  // Taken first: generation runs until the input is used up.
  const uint8_t flags = s.byte();
  auto mode = static_cast<lexicomp::UntranslatedMode>(flags % 3);
  bool keep_going = (flags & 4) != 0;
  std::string master = pragmas(s);
  std::string translation = pragmas(s);
  int strings = 0;
  while (!s.done() && strings < 64) {
    std::string name = "S" + std::to_string(strings++);
    if (s.below(8) == 0) master += "##id " + std::to_string(s.below(4) * 0x7FF) + "\n";
    std::string master_text = text(s);
    master += name + ":" + master_text + "\n";
    if (s.below(4) == 0) master += name + ".nom:" + text(s) + "\n";
    switch (s.below(4)) {
      case 0:
        break;  // untranslated
      case 1:
        translation += name + "::\n";
        break;
      case 2:
        translation += name + ":" + master_text + "\n";
        break;
      default:
        translation += name + (s.below(3) == 0 ? ".gen:" : ":") + text(s) + "\n";
    }
  }
  lexicomp::fuzzing::master_and_translation_run(master, translation, mode, keep_going);
  return 0;
}
