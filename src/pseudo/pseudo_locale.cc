#include "pseudo/pseudo_locale.h"

#include <memory>

#include "output/pack_writer.h"
#include "run/run.h"

namespace lexicomp {
namespace {

// Latin-1 look-alikes of the letters that have one; the others stay as they are.
struct LookAlikes {
  char of[256] = {};
  constexpr LookAlikes() {
    for (int c = 0; c < 256; ++c) of[c] = static_cast<char>(c);
    const char* const pairs[] = {"A\xC5", "C\xC7", "D\xD0", "E\xC9", "I\xCE", "N\xD1",
                                 "O\xD6", "P\xDE", "U\xDC", "X\xD7", "Y\xDD", "a\xE5",
                                 "b\xFE", "c\xE7", "d\xF0", "e\xE9", "i\xEE", "n\xF1",
                                 "o\xF6", "p\xFE", "s\xDF", "u\xFC", "y\xFD"};
    for (const char* pair : pairs) of[static_cast<unsigned char>(pair[0])] = pair[1];
    // A byte the game reads as a code must not stand in plain text.
    for (int c = 0x01; c <= 0x1F; ++c) of[c] = '?';
    for (int c = 0x80; c <= 0x9F; ++c) of[c] = '?';
  }
};
constexpr LookAlikes look_alikes;

char look_alike(char c) { return look_alikes.of[static_cast<unsigned char>(c)]; }

// A record holds at most 4096 bytes, so long texts grow less rather than not fit.
constexpr size_t LONGEST_PSEUDO_TEXT = 3900;

bool ends_command_name(char c) { return c == ' ' || c == '}' || c == '=' || c == '.'; }

// Append the command that starts at text[at] ('{'), transforming the words of a plural or
// gender choice; returns the position behind it.
size_t append_command(std::string& out, std::string_view text, size_t at) {
  size_t close = text.find('}', at);
  size_t end = close == std::string_view::npos ? text.size() : close + 1;
  size_t p = at + 1;
  while (p < end && text[p] >= '0' && text[p] <= '9') ++p;
  if (p < end && text[p] == ':') ++p;
  size_t name = p;
  while (p < end && !ends_command_name(text[p])) ++p;
  std::string_view command = text.substr(name, p - name);
  bool choice = (command == "P" || command == "G") && p < end && text[p] == ' ' &&
                !(p + 1 < end && text[p + 1] == '=');
  if (!choice || close == std::string_view::npos) {
    out.append(text.substr(at, end - at));
    return end;
  }
  out.append(text.substr(at, p - at));
  for (; p < close; ++p) out += look_alike(text[p]);
  out += '}';
  return end;
}

}  // namespace

std::string pseudo_text(std::string_view text) {
  if (text.empty()) return std::string();
  std::string out = "[";
  for (size_t i = 0; i < text.size();) {
    if (text[i] == '{') {
      i = append_command(out, text, i);
    } else {
      out += look_alike(text[i++]);
    }
  }
  size_t wanted = (text.size() * 13 + 9) / 10;  // 130%, rounded up
  if (wanted > LONGEST_PSEUDO_TEXT) wanted = std::max(LONGEST_PSEUDO_TEXT, out.size() + 1);
  if (out.size() + 1 < wanted) out.append(wanted - out.size() - 1, '~');
  out += ']';
  return out;
}

std::string pseudo_pack_bytes(const Master& master, Diagnostics& diag) {
  auto run = std::make_unique<Run>(master);
  run->diag.capture = diag.capture;
  run->diag.form = diag.form;
  run->diag.path_prefix = diag.path_prefix;
  Translation& pseudo = run->translation;
  pseudo.file = master.file;
  pseudo.strings.size_for(master.table);
  for_each_string(master.table, [&](uint32_t id, const StringEntry& entry) {
    TranslatedString& own = pseudo.strings.slot(id);
    own.text = pseudo.text_buffers.emplace_back(pseudo_text(entry.master_text)).c_str();
    own.line = entry.line;
    // The same variants in the same order, each in pseudo form.
    own.cases = entry.master_cases;
    for (CaseVariant& variant : own.cases) {
      variant.text = pseudo.text_buffers.emplace_back(pseudo_text(variant.text)).c_str();
    }
  });
  copy_bounded(run->lang.lang_name, "Pseudo", sizeof run->lang.lang_name);
  copy_bounded(run->lang.own_name, "Pseudo", sizeof run->lang.own_name);
  copy_bounded(run->lang.iso_code, "en_XA", sizeof run->lang.iso_code);
  std::string bytes = language_pack_bytes(*run, UNTRANSLATED_NONE);
  diag.warning_count += run->diag.warning_count;
  diag.error_count += run->diag.error_count;
  return bytes;
}

}  // namespace lexicomp
