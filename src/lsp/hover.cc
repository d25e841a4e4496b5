/*
 * Builds the hover reply for one position in an open document. The pointed line is split into
 * parts; a position on the name is answered from the master's entry and the comment above it, one
 * on a brace command from the command table and the commands before it on the line. Offsets are
 * bytes within the line until hover_reply turns them into protocol columns. A null reply means
 * there is nothing to show.
 */
#include "lsp/hover.h"

#include <string>

#include "base/game_charset.h"
#include "lsp/line_parts.h"
#include "lsp/positions.h"
#include "markup/command_table.h"

namespace lexicomp {
namespace {

// The comment lines right above master line `line`, without their '#' or ';'.
std::string comment_above(const CheckedMaster& checked, int32_t line) {
  // Walks upwards and puts each line before those already found, so they come out in file order. A
  // "##" line ends the comment, but "###" counts as one: "### Note" gives "## Note".
  std::string comment;
  for (int32_t k = line - 1; k >= 1; --k) {
    std::string_view text = checked.line(k);
    bool pragma = text.starts_with("##") && !text.starts_with("###");
    if (text.empty() || pragma || (text[0] != '#' && text[0] != ';')) break;
    text.remove_prefix(1);
    if (text.starts_with(" ")) text.remove_prefix(1);
    comment = game_text_as_utf8(text) + (comment.empty() ? "" : "\n" + comment);
  }
  return comment;
}

std::string name_hover(const CheckedMaster& checked, const StringEntry& entry) {
  std::string out = std::string(entry.name) + ", " + MASTER_FILE + " line " +
                    std::to_string(entry.line) + ":\n" + game_text_as_utf8(entry.master_text);
  std::string comment = comment_above(checked, entry.line);
  if (!comment.empty()) out += "\n\n" + comment;
  return out;
}

// Argument slot that the command of `span` reads: its own number, else the slot after the
// commands before it in the text.
int32_t argument_slot(std::string_view line, const LineParts& parts, const CommandSpan& span) {
  // Where slots are counted: after one command that consumes 1 and another that consumes 2, the
  // next reads slot 3. A number given in the text resets the count, so a command with argument 4
  // that consumes 1 makes the next slot 5.
  if (span.argument >= 0) return span.argument;
  int32_t next = 0;
  size_t k = parts.colon + 1;
  CommandSpan before;
  while (k < span.open) {
    size_t open = line.find('{', k);
    if (open == std::string_view::npos || open >= span.open) break;
    // A command that cannot be parsed ends the count, and the slots found so far stand.
    if (!command_at(line, parts, open + 1, before)) break;
    const CommandDef* row =
        lookup_command(line.data() + before.name_start, before.name_end - before.name_start);
    // Unknown commands and those that consume nothing leave the count as it is, even with a number
    // of their own.
    if (row != nullptr && row->consumes > 0) {
      next = (before.argument >= 0 ? before.argument : next) + row->consumes;
    }
    k = before.close + 1;
  }
  return next;
}

// The last slot is included: first 2 and count 3 give "arguments 2 to 4".
std::string slots(int32_t first, int32_t count) {
  if (count == 1) return "argument " + std::to_string(first);
  return "arguments " + std::to_string(first) + " to " + std::to_string(first + count - 1);
}

std::string command_hover(std::string_view line, const LineParts& parts, const CommandSpan& span,
                          const CommandDef& row) {
  // The two special names are answered before the emitter is looked at, as they need wording of
  // their own. After the switch the order of tests matters as well: commands that consume
  // arguments first, then UNCOUNTED characters, and the bare value last.
  std::string name = "{" + std::string(row.name) + "}";
  if (row.name[0] == '\0') return "{}: a line break; takes no argument";
  if (row.name[0] == '{') return "{{}: a literal '{'; takes no argument";
  char code[8];
  std::snprintf(code, sizeof code, "0x%02X", static_cast<unsigned>(row.value & 0xFF));
  switch (row.emitter) {
    case EMIT_SETX:
      return name + ": moves the text to the x position its parameter gives; takes no argument";
    case EMIT_SETXY:
      return name +
             ": moves the text to the x and y position its parameter gives; takes no "
             "argument";
    case EMIT_PLURAL_CHOICE:
      return name + ": a plural choice: the word for the number in " +
             (span.argument >= 0 ? "argument " + std::to_string(span.argument)
                                 : "the argument before it") +
             ", by the language's plural form";
    case EMIT_GENDER_CHOICE:
      // At the very end of the line substr gives an empty view, so a command cut off after its
      // name is described as a choice.
      if (line.substr(span.name_end, 1) == "=") {
        return name + ": gives this text its gender; takes no argument";
      }
      return name + ": a gender choice: the word for the gender of " +
             (span.argument >= 0 ? "argument " + std::to_string(span.argument)
                                 : "the argument after it");
    // These two say too little by themselves; the row's consumes, flags and value decide below.
    case EMIT_PLAIN:
    case EMIT_EXTENDED:
      break;
  }
  if (row.consumes > 0) {
    int32_t first = argument_slot(line, parts, span);
    std::string can_case = (row.flags & CASE_ALLOWED) != 0 ? "; may take a case (.case)" : "";
    return name + ": prints a run-time argument (code " + code + "); takes " +
           slots(first, row.consumes) + can_case;
  }
  if ((row.flags & UNCOUNTED) != 0) {
    return name + ": the character " +
           game_text_as_utf8(std::string(1, static_cast<char>(row.value))) + " (byte " + code +
           "); takes no argument";
  }
  if (row.value < 0x20)
    return name + ": a colour or font change (code " + code + "); takes no argument";
  return name + ": a symbol of the game's font (code " + code + "); takes no argument";
}

nlohmann::json hover_reply(const std::string& text, std::string_view line_text, int64_t line,
                           size_t start, size_t end) {
  // Bytes and columns differ once a character is not ASCII: an é takes two bytes in UTF-8 but one
  // UTF-16 unit, so the raw offsets would mark the wrong range.
  nlohmann::json range = {
      {"start", {{"line", line}, {"character", column_of_byte(line_text, start)}}},
      {"end", {{"line", line}, {"character", column_of_byte(line_text, end)}}}};
  return {{"contents", {{"kind", "plaintext"}, {"value", text}}}, {"range", range}};
}

}  // namespace

nlohmann::json hover_at(const MasterPlace& master, const Document& document, int64_t line,
                        int64_t column) {
  std::optional<PointedLine> pointed = pointed_line(document, line, column);
  if (!pointed || !pointed->parts.definition) return nullptr;
  const auto& [text, parts, at] = *pointed;
  // The place just after the last letter still counts as the name: with name_end 5, offsets 0 to 5
  // do. The test for `at > 0` keeps an empty name from matching at the line's start.
  if (at < parts.name_end || (at == parts.name_end && at > 0)) {
    // Looked up by the part before base_end, while the range shown runs to name_end.
    const StringEntry* entry = master_entry(master.checked, text.substr(0, parts.base_end));
    if (entry == nullptr) return nullptr;
    return hover_reply(name_hover(master.checked, *entry), text, line, 0, parts.name_end);
  }
  CommandSpan span;
  if (!command_at(text, parts, at, span)) return nullptr;
  const CommandDef* row =
      lookup_command(text.data() + span.name_start, span.name_end - span.name_start);
  if (row == nullptr) return nullptr;
  // Takes in the closing brace, but stops at the line's end when `close` is not inside the line.
  size_t end = span.close < text.size() ? span.close + 1 : text.size();
  return hover_reply(command_hover(text, parts, span, *row), text, line, span.open, end);
}

}  // namespace lexicomp
