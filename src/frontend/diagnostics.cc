/*
 * Puts the current file, line and level before a printf-style message and writes the finished line
 * to the capture string if one is set, otherwise to stderr. Warnings and errors return to the
 * caller, errors also being counted, while a fatal report throws once its line is out.
 */
#include "frontend/diagnostics.h"

#include <cstdarg>
#include <cstdio>

namespace lexicomp {

// Messages quote names and texts of any length, so they are formatted whole rather than cut
// at a fixed buffer size.
void Diagnostics::emit(const char* level, const char* format, va_list args) {
  // Formatting uses up a va_list, so the measuring pass gets a copy and args stays fresh for the
  // second.
  va_list measure;
  va_copy(measure, args);
  int length = std::vsnprintf(nullptr, 0, format, measure);
  va_end(measure);
  std::string message(length > 0 ? static_cast<size_t>(length) : 0, '\0');
  if (length > 0) std::vsnprintf(message.data(), message.size() + 1, format, args);

  std::string line = current_file;
  line += ':';
  line += std::to_string(current_line);
  line += ": ";
  line += level;
  line += ": ";
  line += message;
  line += '\n';
  if (capture != nullptr) {
    *capture += line;
  } else {
    std::fwrite(line.data(), 1, line.size(), stderr);
  }
}

void Diagnostics::report_warning(const char* format, ...) {
  va_list args;
  va_start(args, format);
  emit("Warning", format, args);
  va_end(args);
}

void Diagnostics::report_error(const char* format, ...) {
  va_list args;
  va_start(args, format);
  emit("Error", format, args);
  va_end(args);
  ++error_count;
}

void Diagnostics::report_fatal(const char* format, ...) {
  va_list args;
  va_start(args, format);
  emit("FATAL", format, args);
  va_end(args);
  throw FatalError{};
}

}  // namespace lexicomp
