#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>

#include "lsp/documents.h"
#include "lsp/master_place.h"

namespace lexicomp {

// The master line of the name at protocol position (line, column), or null.
nlohmann::json definition_at(const MasterPlace& master, const Document& document, int64_t line,
                             int64_t column);

}  // namespace lexicomp
