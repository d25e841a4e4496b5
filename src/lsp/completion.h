#pragma once

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>

#include "lsp/documents.h"
#include "lsp/master_place.h"

namespace lexicomp {

// At most this many names are offered at once; the list says when there are more.
inline constexpr size_t MAX_COMPLETIONS = 500;

// Where a name is typed: the master names that the document has no line for yet, with their
// master texts; after a '{' in a text: the command names. Null anywhere else.
nlohmann::json completion_at(const MasterPlace& master, const Document& document, int64_t line,
                             int64_t column);

}  // namespace lexicomp
