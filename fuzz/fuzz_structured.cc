// Input bytes steer a generator of well-formed language files, so that fuzzing reaches the
// encoder, the choices and the pack writer instead of stopping at syntax errors.
#include <cstddef>
#include <cstdint>
#include <string>

#include "markup/command_table.h"
#include "support.h"

namespace {

// Turns the input bytes into a sequence of choices. The generators below share one Steer and each
// draw moves it on, so reordering two draws changes what a saved input generates.
class Steer {
 public:
  Steer(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  // The next byte, or 0 once the input is used up, so generation always ends.
  uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
  // Draws one byte and gives 0 to n - 1; n must be above 0. A used-up input gives 0, which takes
  // the branches tested with == 0.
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

// The generator appends to the files it writes, and never builds a piece of its own: the
// strings it made and freed for every piece took about a tenth of the target's time.
void word(Steer& s, std::string& out) { out += WORDS[s.below(sizeof WORDS / sizeof WORDS[0])]; }

void words(Steer& s, int most, std::string& out) {
  for (int n = s.below(most + 1); n > 0; --n) {
    out += ' ';
    word(s, out);
  }
}

void command(Steer& s, std::string& out) {
  const lexicomp::CommandDef& row = lexicomp::command_table[s.below(lexicomp::COMMAND_COUNT)];
  out += '{';
  if (row.consumes > 0 && s.below(4) == 0) {
    out += std::to_string(s.below(6));
    out += ':';
  }
  out += row.name;
  if ((row.flags & lexicomp::CASE_ALLOWED) != 0 && s.below(3) == 0)
    out += s.below(2) ? ".nom" : ".gen";
  switch (row.emitter) {
    case lexicomp::EMIT_SETX:
      out += ' ';
      out += std::to_string(s.below(300) - 20);
      break;
    case lexicomp::EMIT_SETXY:
      out += ' ';
      out += std::to_string(s.below(300));
      out += ' ';
      out += std::to_string(s.below(300));
      break;
    case lexicomp::EMIT_PLURAL_CHOICE:
      words(s, 5, out);
      break;
    case lexicomp::EMIT_GENDER_CHOICE:
      if (s.below(2)) {
        out += '=';
        word(s, out);
      } else {
        words(s, 4, out);
      }
      break;
    default:
      if (s.below(16) == 0) out += " junk";
  }
  out += '}';
}

void text(Steer& s, std::string& out) {
  for (int n = s.below(8); n > 0; --n) {
    if (s.below(3) == 0) {
      word(s, out);
      out += ' ';
    } else {
      command(s, out);
    }
  }
}

void pragmas(Steer& s, std::string& out) {
  out += "##plural ";
  out += std::to_string(s.below(9));
  out += '\n';
  out += s.below(2) ? "##gender m f\n" : "##gender m f n\n";
  out += "##case nom gen\n";
  if (s.below(2)) {
    out += "##name Name ";
    word(s, out);
    out += '\n';
  }
}

// "S<number>", the name of the string of that number.
void name(int number, std::string& out) {
  out += 'S';
  out += std::to_string(number);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Steer s(data, size);
  // Taken first: generation runs until the input is used up.
  const uint8_t flags = s.byte();
  auto mode = static_cast<lexicomp::UntranslatedMode>(flags % 3);
  bool keep_going = (flags & 4) != 0;
  // One input at a time: the files' room is kept from one to the next.
  static std::string master;
  static std::string translation;
  master.clear();
  translation.clear();
  pragmas(s, master);
  pragmas(s, translation);
  int strings = 0;
  while (!s.done() && strings < 64) {
    const int number = strings++;
    if (s.below(8) == 0) {
      master += "##id ";
      master += std::to_string(s.below(4) * 0x7FF);
      master += '\n';
    }
    name(number, master);
    master += ':';
    const size_t text_start = master.size();
    text(s, master);
    const size_t text_size = master.size() - text_start;
    master += '\n';
    if (s.below(4) == 0) {
      name(number, master);
      master += ".nom:";
      text(s, master);
      master += '\n';
    }
    switch (s.below(4)) {
      case 0:
        break;  // untranslated
      case 1:
        name(number, translation);
        translation += "::\n";
        break;
      case 2:
        name(number, translation);
        translation += ':';
        translation.append(master, text_start, text_size);
        translation += '\n';
        break;
      default:
        name(number, translation);
        translation += s.below(3) == 0 ? ".gen:" : ":";
        text(s, translation);
        translation += '\n';
    }
  }
  lexicomp::fuzzing::master_and_translation_run(master, translation, mode, keep_going);
  return 0;
}
