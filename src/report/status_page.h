#pragma once

#include <string>
#include <vector>

#include "report/translation_status.h"
#include "run/master.h"

namespace lexicomp {

// The translation status page: one self-contained HTML5 document (inline CSS, no script, no
// external resource, no time stamp), UTF-8, with every name, text and message converted from
// Latin-1 and HTML-escaped. A summary row per translation in the order given, then a
// collapsible section per translation with its missing strings (name, master text, master file
// and line, from `master`) and its rejected lines.
std::string status_page(const Master& master, const std::vector<TranslationStatus>& translations);

}  // namespace lexicomp
