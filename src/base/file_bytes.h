#pragma once

#include <string>

#include "base/text_buffer.h"

namespace lexicomp {

// A file's bytes, read whole (ahead of its lines, say, while the master is read).
struct FileBytes {
  TextBuffer buffer;
  bool read = false;  // false when the file could not be opened or read
};

// The whole file at `path`, held once in a buffer of its size.
FileBytes read_file_bytes(const std::string& path);

}  // namespace lexicomp
