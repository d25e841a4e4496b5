#pragma once

#include <string>

namespace lexicomp {

// The file that rewriting `file` in place replaces: a language file kept elsewhere and linked
// into lang/ is rewritten where it lies, and the link stays a link.
std::string in_place_target(const std::string& file);

// The permission bits of `path`, or -1 when it has none to tell.
int file_mode(const std::string& path);

// Give `path` the permission bits `mode` (from file_mode), as an editor saving it would keep
// them; nothing for -1.
void restore_mode(const std::string& path, int mode);

}  // namespace lexicomp
