#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "base/diagnostics.h"
#include "markup/language_properties.h"
#include "markup/parsed_text.h"
#include "strings/string_table.h"

namespace lexicomp {

// The master file once read and hashed. One run builds it; after that it is shared read-only
// by every translation, which looks up names, master texts and signatures in it and never
// changes it.
struct Master {
  StringTable table;
  // The commands of every master text, parsed once by the version pass, a store per thread.
  std::vector<ParseStore> parsed;
  LanguageProperties lang;  // as the master file's pragmas left it
  uint32_t next_id = 0;     // id of the next new master string, while the file is read
  uint32_t version_hash = 0;
  std::string file;
  // Where the master's reading and version pass left the messages, and the errors they saw:
  // a translation's own messages go on from there, as in a run of its own.
  int32_t end_line = 0;
  int32_t error_count = 0;
  int32_t fatal_count = 0;  // more than none only when a run keeps going
  // With keep_going: the ids, ascending, whose master texts the version pass found faults in.
  // They were reported there; later passes leave them alone rather than report them again.
  std::vector<uint32_t> refused_ids;

  bool refused(uint32_t id) const {
    return !refused_ids.empty() && std::binary_search(refused_ids.begin(), refused_ids.end(), id);
  }
  // An error or a fatal problem: no output may be written from this master.
  bool failed() const { return error_count != 0 || fatal_count != 0; }
  // Its error messages, kept for the status page only: they fail every translation.
  std::vector<RecordedMessage> errors;
};

}  // namespace lexicomp
