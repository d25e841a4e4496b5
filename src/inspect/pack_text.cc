#include "inspect/pack_text.h"

#include <cstdlib>
#include <cstring>
#include <string_view>

#include "output/choices.h"
#include "output/codes.h"
#include "output/encoder.h"

namespace lexicomp {
namespace {

constexpr int NO_POSITION = -1;

// The name of field `index` of `names`, or null when the field is empty or an earlier one
// holds the same name: a lookup by name finds the first, so a later one cannot be named.
template <size_t Count, size_t Size>
const char* reachable_name(const char (&names)[Count][Size], int32_t index) {
  if (index < 0 || static_cast<size_t>(index) >= Count || names[index][0] == '\0') {
    return nullptr;
  }
  for (int32_t i = 0; i < index; ++i) {
    if (std::strncmp(names[i], names[index], Size) == 0) return nullptr;
  }
  return names[index];
}

// SETX and SETXY keep the parameter text of their master command (a translation's must be
// the same text); this is the number it gives, as emit_setx and emit_setxy read it.
bool param_gives(const std::string& param, const Piece& piece) {
  char* end;
  long x = std::strtol(param.c_str(), &end, 0);
  if (static_cast<uint8_t>(x) != piece.number[0]) return false;
  if (piece.kind != PieceKind::SETXY) return true;
  return *end == ' ' && static_cast<uint8_t>(std::strtol(end + 1, nullptr, 0)) == piece.number[1];
}

class Shower {
 public:
  explicit Shower(const TextNames& names) : names_(names), sig_(names.signature) {
    if (sig_ != nullptr) {
      for (int p = 0; p < MAX_ARGUMENT_POSITIONS; ++p) offsets_[p] = signature_offset(*sig_, p);
    }
  }

  ShownText show(const std::vector<Piece>& pieces) {
    for (const Piece& piece : pieces) {
      switch (piece.kind) {
        case PieceKind::TEXT:
          shown_.text += piece.bytes;
          break;
        case PieceKind::COMMAND:
        case PieceKind::SETX:
        case PieceKind::SETXY:
          put_plain(piece);
          break;
        case PieceKind::CONSUMER:
          put_consumer(piece);
          break;
        case PieceKind::PLURAL:
        case PieceKind::GENDER_LIST:
          put_choice(piece);
          break;
        case PieceKind::GENDER_PICK:
          put_gender_pick(piece);
          break;
        case PieceKind::UNKNOWN:
          put_unknown(piece.bytes);
          break;
      }
    }
    // A definition line's end is trimmed, so a text cannot end in a blank.
    if (!shown_.text.empty() && shown_.text.back() == ' ') shown_.exact = false;
    return std::move(shown_);
  }

 private:
  // Without a signature a position is an argument offset.
  int position_of(int offset) const {
    if (sig_ == nullptr) return offset;
    for (int p = 0; p < MAX_ARGUMENT_POSITIONS; ++p) {
      if (offsets_[p] == offset) return p;
    }
    return NO_POSITION;
  }

  void put_unknown(std::string_view bytes) {
    for (char b : bytes) append_byte_code(shown_.text, static_cast<uint8_t>(b));
    shown_.exact = false;
  }

  // The master's parameter text of the next unused command of the same row.
  const std::string* master_param(const Piece& piece) {
    if (sig_ == nullptr || (piece.row->flags & UNCOUNTED) != 0) return nullptr;
    for (uint32_t i = 0; i < sig_->plain_count; ++i) {
      const PlainCommand& plain = sig_->plain[i];
      if (used_[i] || plain.command != piece.row) continue;
      if (piece.kind != PieceKind::COMMAND && !param_gives(plain.param, piece)) continue;
      used_[i] = true;
      return &plain.param;
    }
    return nullptr;
  }

  void put_plain(const Piece& piece) {
    std::string& out = shown_.text;
    out += '{';
    out += piece.row->name;  // "" gives {} and "{" gives {{}
    if (const std::string* param = master_param(piece); param != nullptr && !param->empty()) {
      out += ' ';
      out += *param;
    } else if (piece.kind == PieceKind::SETX) {
      out += ' ' + std::to_string(piece.number[0]);
    } else if (piece.kind == PieceKind::SETXY) {
      out += ' ' + std::to_string(piece.number[0]) + ' ' + std::to_string(piece.number[1]);
    }
    out += '}';
  }

  // A case name must end at a blank or '}' inside a command.
  std::string case_label(int32_t case_index) {
    const char* name =
        names_.lang != nullptr ? reachable_name(names_.lang->case_names, case_index - 1) : nullptr;
    if (name != nullptr && std::strpbrk(name, " }") == nullptr) return name;
    shown_.exact = false;
    return "#" + std::to_string(case_index);
  }

  void put_consumer(const Piece& piece) {
    bool numbered = false;
    if (piece.switch_to >= 0) {
      int to = position_of(piece.switch_to);
      if (to == NO_POSITION) {
        // An offset that no position of the signature starts at: no number can say it.
        append_byte_code(shown_.text, CODE_ARGUMENT_SWITCH);
        append_byte_code(shown_.text, piece.switch_to);
        shown_.exact = false;
      } else {
        // The encoder never switches to the position it is at.
        if (to == position_) shown_.exact = false;
        numbered = true;
        position_ = to;
      }
    }
    const CommandDef* shown = piece.row;
    bool matched = false;
    if (sig_ != nullptr) {
      const CommandDef* master =
          position_ < MAX_ARGUMENT_POSITIONS ? sig_->by_argument[position_] : nullptr;
      matched = master != nullptr && row_code(*master) == row_code(*piece.row);
      if (matched) shown = master;
      shown_.exact = shown_.exact && matched;
    }
    if (piece.case_index >= 0 && (shown->flags & CASE_ALLOWED) == 0) {
      // A master case text may select a case on any consumer: written as {STRING.case}, it is
      // encoded as the master's command at that position all the same.
      if (matched) {
        shown = lookup_command("STRING", 6);
      } else {
        shown_.exact = false;
      }
    }
    std::string& out = shown_.text;
    out += '{';
    if (numbered) out += std::to_string(position_) + ':';
    out += shown->name;
    if (piece.case_index >= 0) {
      std::string label = case_label(piece.case_index);
      out += '.';
      out += label;
    }
    out += '}';
    last_ = position_;
    position_ += sig_ != nullptr ? 1 : piece.row->consumes;
  }

  void put_word(std::string_view word) {
    bool quoted =
        word.empty() || word.find_first_of(" \t") != std::string_view::npos || word[0] == '"';
    if (quoted && word.find('"') != std::string_view::npos) shown_.exact = false;
    std::string& out = shown_.text;
    if (quoted) out += '"';
    for (char b : word) {
      // Bytes that would end the command, the text or the line.
      if (b == '}' || b == '\0' || b == '\n') {
        append_byte_code(out, static_cast<uint8_t>(b));
        shown_.exact = false;
      } else {
        out += b;
      }
    }
    if (quoted) out += '"';
  }

  void put_choice(const Piece& piece) {
    bool plural = piece.kind == PieceKind::PLURAL;
    const std::vector<std::string_view>& words = piece.words;
    if (plural) {
      if (names_.plural_form >= std::size(plural_form_counts) ||
          words.size() != plural_form_counts[names_.plural_form]) {
        shown_.exact = false;
      }
    } else if (names_.genders_known && names_.lang != nullptr &&
               words.size() != static_cast<size_t>(names_.lang->gender_count)) {
      shown_.exact = false;
    }
    // P depends by default on the argument consumed last, G on the next one. A first word
    // that reads as a number (or, for G, as '=') needs the position in front of it.
    int position = position_of(piece.number[0]);
    int fallback = plural ? last_ : position_;
    char first = words.empty() || words[0].empty() ? '\0' : words[0][0];
    bool misread =
        (first >= '0' && first <= '9') || first == '+' || first == '-' || (!plural && first == '=');
    std::string& out = shown_.text;
    out += plural ? "{P" : "{G";
    if (position == NO_POSITION) {
      out += " #" + std::to_string(piece.number[0]);
      shown_.exact = false;
    } else if (position != fallback || misread) {
      out += ' ' + std::to_string(position);
    }
    for (std::string_view word : words) {
      out += ' ';
      put_word(word);
    }
    out += '}';
  }

  void put_gender_pick(const Piece& piece) {
    const char* name = names_.genders_known && names_.lang != nullptr
                           ? reachable_name(names_.lang->genders, piece.number[0])
                           : nullptr;
    std::string& out = shown_.text;
    if (name != nullptr && std::strchr(name, '}') == nullptr) {
      out += "{G=";
      out += name;
      out += '}';
    } else {
      out += "{G=#" + std::to_string(piece.number[0]) + "}";
      shown_.exact = false;
    }
  }

  const TextNames& names_;
  const CommandSignature* sig_;
  int offsets_[MAX_ARGUMENT_POSITIONS] = {};
  bool used_[MAX_PLAIN_COMMANDS] = {};
  int position_ = 0;        // the encoder's current_argument
  int last_ = NO_POSITION;  // the position of the consumer before
  ShownText shown_;
};

}  // namespace

// By hand rather than snprintf: a dump of arbitrary bytes is mostly such codes.
void append_byte_code(std::string& out, uint8_t b) {
  static constexpr char DIGITS[] = "0123456789ABCDEF";
  const char code[] = {'{', '0', 'x', DIGITS[b >> 4], DIGITS[b & 0xF], '}'};
  out.append(code, sizeof code);
}

ShownText show_text(const std::vector<Piece>& pieces, const TextNames& names) {
  return Shower(names).show(pieces);
}

std::string case_line_label(int32_t case_index, const LanguageProperties* lang, bool& exact) {
  const char* name = lang != nullptr ? reachable_name(lang->case_names, case_index - 1) : nullptr;
  // A definition line's name ends at its first ':', less blanks and tabs at its end.
  if (name != nullptr && std::strchr(name, ':') == nullptr) {
    char end = name[std::strlen(name) - 1];
    if (end != ' ' && end != '\t') return name;
  }
  exact = false;
  return "#" + std::to_string(case_index);
}

}  // namespace lexicomp
