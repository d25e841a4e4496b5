#pragma once

#include <string>
#include <string_view>

#include "lsp/file_check.h"
#include "strings/string_table.h"

namespace lexicomp {

// The master the requests look names up in, and the URI of its file.
struct MasterPlace {
  const CheckedMaster& checked;
  std::string uri;
};

// The master's entry of `name` as the editor has it (UTF-8), or nullptr.
const StringEntry* master_entry(const CheckedMaster& checked, std::string_view name);

}  // namespace lexicomp
