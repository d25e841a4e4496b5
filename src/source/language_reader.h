#pragma once

#include <string>
#include <string_view>

#include "base/file_bytes.h"
#include "base/text_buffer.h"
#include "run/run.h"

namespace lexicomp {

// Read one language file: the master rules with `master` true, the translation rules
// otherwise. A file that cannot be read is fatal.
void read_language_file(Run& run, const std::string& path, bool master);

// read_language_file of the bytes that read_file_bytes(path) gave; its failure is fatal here.
void read_language_bytes(Run& run, const std::string& path, FileBytes bytes, bool master);

// The same on text already in memory, with `name` as the file name in messages.
void read_language_text(Run& run, const std::string& name, std::string_view text, bool master);

}  // namespace lexicomp
