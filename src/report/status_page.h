#pragma once

#include <string>
#include <vector>

#include "report/translation_status.h"
#include "run/master.h"

namespace lexicomp {

// The translation status page: one self-contained HTML5 document (inline CSS, no script, no
// external resource, no time stamp), UTF-8, the same bytes for the same arguments. A summary
// row per translation in the order given, then a closed section per translation (which its
// row's link opens) with its rejected lines and its missing strings (name, master text and
// line, from `master`); a failed or fatal one first lists its error and fatal messages, the
// master's first, and its unknown names.
// Names, texts and messages are Latin-1: each byte shows as its character, HTML-escaped, and
// control codes (0x01-0x1F, 0x7F-0x9F) as a marked "\xNN". File names stay UTF-8 where they are.
std::string status_page(const Master& master, const std::vector<TranslationStatus>& translations);

}  // namespace lexicomp
