#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "report/result_record.h"
#include "run/translation.h"
#include "stale/stale_strings.h"

namespace lexicomp {

// What the status page shows of one translation. Texts and names are the files' own bytes.
struct TranslationStatus {
  ResultRecord record;
  std::string lang_name;              // its ##name
  std::string own_name;               // its ##ownname
  std::vector<uint32_t> missing_ids;  // master strings it has no line for (or only case lines)
  std::vector<RejectedLine> rejected;
  std::vector<RecordedMessage> messages;  // its error and fatal messages, in the order printed
  bool kept_going = false;                // --keep-going: a fatal problem ended only its text
  std::vector<UnknownName> unknown_names;
  std::vector<StaleString> stale;  // with --stale, in line order
};

}  // namespace lexicomp
