#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace lexicomp {

// "2026-03-01": the calendar day of `seconds` since 1970 where the author was, `zone` as git
// gives it ("+0100", "-0530"); a zone that does not read as one counts as UTC.
std::string author_date(int64_t seconds, std::string_view zone);

}  // namespace lexicomp
