/*
 * Turns a cursor on a name into the place of that name in the master file, or null when the cursor
 * is elsewhere or the master lacks the name.
 */
#include "lsp/definition.h"

#include "lsp/line_parts.h"
#include "lsp/positions.h"

namespace lexicomp {

nlohmann::json definition_at(const MasterPlace& master, const Document& document, int64_t line,
                             int64_t column) {
  std::optional<PointedLine> pointed = pointed_line(document, line, column);
  if (!pointed || !pointed->parts.definition || pointed->at > pointed->parts.name_end) {
    return nullptr;
  }
  // Looked up up to base_end, so a line for one case leads to the plain name's master line.
  const StringEntry* entry =
      master_entry(master.checked, pointed->text.substr(0, pointed->parts.base_end));
  if (entry == nullptr) return nullptr;
  int64_t target = entry->line - 1;
  // A name is one character per byte, in either set.
  auto width = static_cast<int64_t>(name_size(*entry));
  nlohmann::json start = {{"line", target}, {"character", 0}};
  nlohmann::json end = {{"line", target}, {"character", width}};
  return {{"uri", master.uri}, {"range", {{"start", start}, {"end", end}}}};
}

}  // namespace lexicomp
