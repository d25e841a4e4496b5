/*
 * The cursor's place in its line picks one of two lists, or null when it fits neither: master
 * names the document lacks, or names from the command table. Both keep only what starts with the
 * bytes between the name's start and the cursor, while each item's edit replaces the whole name,
 * including what follows the cursor. Nothing is kept between requests, so a request for names
 * scans the document's lines and the master table anew.
 */
#include "lsp/completion.h"

#include <string>
#include <unordered_set>

#include "base/game_charset.h"
#include "lsp/line_parts.h"
#include "lsp/positions.h"
#include "markup/command_table.h"

namespace lexicomp {
namespace {

// LSP's CompletionItemKind.
constexpr int KIND_FIELD = 5;
constexpr int KIND_KEYWORD = 14;

// The names the document defines already, without their ".case".
std::unordered_set<std::string> defined_names(const Document& document) {
  std::unordered_set<std::string> names;
  for (size_t k = 0; k < document.starts.size(); ++k) {
    std::string_view text = document_line(document, k);
    LineParts parts = line_parts(text);
    // A line without its ':' does not count, so a name still being typed stays on offer.
    if (parts.definition && parts.colon != std::string_view::npos) {
      names.emplace(text.substr(0, parts.base_end));
    }
  }
  return names;
}

nlohmann::json edit_range(int64_t line, int64_t start, int64_t end) {
  return {{"start", {{"line", line}, {"character", start}}},
          {"end", {{"line", line}, {"character", end}}}};
}

nlohmann::json name_items(const MasterPlace& master, const Document& document,
                          std::string_view typed, const nlohmann::json& range) {
  nlohmann::json items = nlohmann::json::array();
  bool incomplete = false;
  // Without a master the answer is an empty list, not null.
  if (master.checked.master() == nullptr) return {{"isIncomplete", false}, {"items", items}};
  std::unordered_set<std::string> defined = defined_names(document);
  // The line being typed is not a definition yet.
  defined.erase(std::string(typed));
  for_each_string(master.checked.master()->table, [&](uint32_t, const StringEntry& entry) {
    // Converted before comparing, since the document's text and so `typed` are UTF-8.
    std::string name = game_text_as_utf8(entry.name);
    if (!std::string_view(name).starts_with(typed) || defined.count(name) != 0) return;
    // Checked after the filters, so exactly 500 matches still count as complete and the 501st sets
    // the flag.
    if (items.size() == MAX_COMPLETIONS) {
      incomplete = true;
      return;
    }
    std::string text = game_text_as_utf8(entry.master_text);
    items.push_back({{"label", name},
                     {"kind", KIND_FIELD},
                     {"detail", text},
                     {"textEdit", {{"range", range}, {"newText", name}}}});
  });
  return {{"isIncomplete", incomplete}, {"items", items}};
}

nlohmann::json command_items(std::string_view typed, const nlohmann::json& range) {
  nlohmann::json items = nlohmann::json::array();
  for (const CommandDef& row : command_table) {
    std::string_view name = row.name;
    // "{}" and "{{}" are typed whole, not completed.
    if (name.empty() || name == "{" || !name.starts_with(typed)) continue;
    items.push_back(
        {{"label", std::string(name)},
         {"kind", KIND_KEYWORD},
         {"detail", row.consumes > 0 ? "takes " + std::to_string(row.consumes) +
                                           (row.consumes == 1 ? " argument" : " arguments")
                                     : "takes no argument"},
         {"textEdit", {{"range", range}, {"newText", std::string(name)}}}});
  }
  return {{"isIncomplete", false}, {"items", items}};
}

}  // namespace

nlohmann::json completion_at(const MasterPlace& master, const Document& document, int64_t line,
                             int64_t column) {
  std::optional<PointedLine> pointed = pointed_line(document, line, column);
  if (!pointed) return nullptr;
  const auto& [text, parts, at] = *pointed;
  // A cursor right behind the name's last byte still belongs to the name.
  if (text.empty() || (parts.definition && at <= parts.name_end)) {
    // Replaced: the name typed so far, and what follows it up to the ':'.
    std::string_view typed = text.substr(0, at);
    // Past a '.' the case is being typed, which the master names cannot complete.
    if (typed.find('.') != std::string_view::npos) return nullptr;
    // With the cursor after "STR_A" in "STR_ABC:", columns 0 to 7 are replaced, so picking STR_AX
    // gives "STR_AX:" and not "STR_AXBC:".
    return name_items(master, document, typed,
                      edit_range(line, 0, column_of_byte(text, parts.name_end)));
  }
  CommandSpan span;
  // The span is read only once command_at has succeeded; the bounds also keep the subtraction
  // below from wrapping.
  if (!command_at(text, parts, at, span) || at < span.name_start || at > span.name_end) {
    return nullptr;
  }
  std::string_view typed = text.substr(span.name_start, at - span.name_start);
  return command_items(typed, edit_range(line, column_of_byte(text, span.name_start),
                                         column_of_byte(text, span.name_end)));
}

}  // namespace lexicomp
