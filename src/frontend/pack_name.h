#pragma once

#include <string>

namespace lexicomp {

// The pack beside a translation file: a final ".txt" becomes ".lng"; any other name (another
// ending, another letter case, a dot only in a directory) gets ".lng" appended.
std::string derive_pack_name(const std::string& translation_file);

}  // namespace lexicomp
