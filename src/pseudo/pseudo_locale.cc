#include "pseudo/pseudo_locale.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "output/encoder_state.h"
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

namespace {

// A text in pseudo form, in its pieces: '[', the transformed text (as long as the text),
// `padding` bytes of '~', ']'. An empty text has no pieces.
struct PseudoPieces {
  std::string body;
  size_t padding = 0;
  bool open = true;   // with its '['
  bool close = true;  // with its ']'

  size_t grown() const { return body.empty() ? 0 : padding + open + close; }
  std::string text() const {
    if (body.empty()) return std::string();
    return (open ? "[" : "") + body + std::string(padding, '~') + (close ? "]" : "");
  }
};

PseudoPieces pseudo_pieces(std::string_view text) {
  PseudoPieces pieces;
  if (text.empty()) return pieces;
  for (size_t i = 0; i < text.size();) {
    if (text[i] == '{') {
      i = append_command(pieces.body, text, i);
    } else {
      pieces.body += look_alike(text[i++]);
    }
  }
  size_t wanted = (text.size() * 13 + 9) / 10;  // 130%, rounded up
  size_t bracketed = pieces.body.size() + 1;    // '[' and the body
  if (wanted > LONGEST_PSEUDO_TEXT) wanted = std::max(LONGEST_PSEUDO_TEXT, bracketed + 1);
  if (bracketed + 1 < wanted) pieces.padding = wanted - bracketed - 1;
  return pieces;
}

// The transformed texts are as long as the master's and encode to as many bytes, so a record
// grows by exactly the padding and brackets. Where that would not fit beside the master's
// record, they give way: the padding first, then the closing and the opening brackets.
void fit_record(std::vector<PseudoPieces*>& texts, size_t master_record) {
  size_t size = master_record;
  for (const PseudoPieces* pieces : texts) size += pieces->grown();
  if (size <= static_cast<size_t>(PUT_BUFFER_SIZE)) return;
  size_t over = size - PUT_BUFFER_SIZE;
  for (PseudoPieces* pieces : texts) {
    size_t cut = std::min(over, pieces->padding);
    pieces->padding -= cut;
    over -= cut;
  }
  for (bool PseudoPieces::*bracket : {&PseudoPieces::close, &PseudoPieces::open}) {
    for (PseudoPieces* pieces : texts) {
      if (over == 0 || pieces->body.empty() || !(pieces->*bracket)) continue;
      pieces->*bracket = false;
      --over;
    }
  }
}

// The size of every record of `pack`, by id.
std::vector<size_t> record_sizes(const std::string& pack, const StringTable& table) {
  std::vector<size_t> sizes(SLOT_COUNT);
  const auto* bytes = reinterpret_cast<const unsigned char*>(pack.data());
  size_t at = PACK_HEADER_SIZE;
  for (uint32_t g = 0; g < GROUP_COUNT; ++g) {
    for (uint32_t id = g * GROUP_SIZE; id < g * GROUP_SIZE + group_extent(table, g); ++id) {
      size_t size = bytes[at++];
      if (size >= 0xC0) size = ((size - 0xC0) << 8) | bytes[at++];
      sizes[id] = size;
      at += size;
    }
  }
  return sizes;
}

}  // namespace

std::string pseudo_text(std::string_view text) { return pseudo_pieces(text).text(); }

std::string pseudo_pack_bytes(const Master& master, const Options& options, Diagnostics& diag) {
  // Where each master record leaves room; its messages are the master pack's own. A master
  // pack that cannot be built leaves none to know: the pseudo pack then meets its fault too.
  std::vector<size_t> master_records(SLOT_COUNT);
  std::string dropped;
  auto plain = std::make_unique<Run>(master, options);
  plain->diag.capture = &dropped;
  try {
    master_records = record_sizes(language_pack_bytes(*plain, UNTRANSLATED_NONE), master.table);
  } catch (const FatalError&) {
  }
  plain.reset();

  auto run = std::make_unique<Run>(master, options);
  run->diag.capture = diag.capture;
  Translation& pseudo = run->translation;
  pseudo.file = master.file;
  pseudo.strings.size_for(master.table);
  for_each_string(master.table, [&](uint32_t id, const StringEntry& entry) {
    TranslatedString& own = pseudo.strings.slot(id);
    own.line = entry.line;
    // The same variants in the same order, each in pseudo form.
    own.cases = entry.master_cases;
    PseudoPieces main = pseudo_pieces(entry.master_text);
    std::vector<PseudoPieces> cases;
    for (const CaseVariant& variant : own.cases) cases.push_back(pseudo_pieces(variant.text));
    std::vector<PseudoPieces*> texts{&main};
    for (PseudoPieces& pieces : cases) texts.push_back(&pieces);
    fit_record(texts, master_records[id]);
    own.text = pseudo.text_buffers.emplace_back(main.text()).c_str();
    size_t k = 0;
    for (CaseVariant& variant : own.cases) {
      variant.text = pseudo.text_buffers.emplace_back(cases[k++].text()).c_str();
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
