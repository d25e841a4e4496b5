#pragma once

#include <cstdint>
#include <string>

#include "frontend/diagnostics.h"
#include "output/encoder_state.h"
#include "source/language_properties.h"
#include "source/string_table.h"

namespace lexicomp {

// Everything one run builds and reads. It holds 65536 slots, so allocate it on the heap.
struct Run {
  Diagnostics diag;
  StringTable table;
  LanguageProperties lang;
  uint32_t next_id = 0;  // id of the next new master string
  uint32_t version_hash = 0;
  bool master_run = false;
  EncoderState enc;
  // The files that master and translated texts came from, for messages about those texts.
  std::string master_file;
  std::string translation_file;
};

}  // namespace lexicomp
