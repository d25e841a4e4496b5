/*
 * Finds a master entry by turning the editor's UTF-8 name into game bytes first, the form the
 * table is searched in.
 */
#include "lsp/master_place.h"

#include "base/game_charset.h"

namespace lexicomp {

const StringEntry* master_entry(const CheckedMaster& checked, std::string_view name) {
  if (checked.master() == nullptr || name.empty()) return nullptr;
  std::string bytes = game_text_from_utf8(name, true).bytes;
  // The name goes on as a C string, so a zero byte would cut it short and could match a shorter
  // name.
  if (bytes.find('\0') != std::string::npos) return nullptr;
  return find_string(checked.master()->table, bytes.c_str());
}

}  // namespace lexicomp
