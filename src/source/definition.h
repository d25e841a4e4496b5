#pragma once

#include "strings/string_table.h"

namespace lexicomp {

// A definition line cut up in place: the base name, the entry already under it (or nullptr),
// the case name behind the first '.' (or nullptr) and the text behind the first ':'.
struct Definition {
  const char* name;
  size_t name_size;  // strlen(name)
  uint64_t hash;     // index_hash(name); 0 where no index lookup needed it
  const StringEntry* entry;
  uint32_t index_position;  // where the index lookup ended, for try_add_string
  const char* case_name;
  const char* text;
};

}  // namespace lexicomp
