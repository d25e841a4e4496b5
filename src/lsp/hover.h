#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>

#include "lsp/documents.h"
#include "lsp/master_place.h"

namespace lexicomp {

// The hover at protocol position (line, column): on a name, its master text, line and
// comment; on a brace command, what it is and which argument it takes. Null over anything else.
nlohmann::json hover_at(const MasterPlace& master, const Document& document, int64_t line,
                        int64_t column);

}  // namespace lexicomp
