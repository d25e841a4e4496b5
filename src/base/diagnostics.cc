#include "base/diagnostics.h"

#include <cstdarg>
#include <cstdio>

namespace lexicomp {

// Messages quote names and texts of any length, so they are formatted whole rather than cut
// at a fixed buffer size.
void Diagnostics::emit(DiagnosticLevel level, const char* format, va_list args) {
  va_list measure;
  va_copy(measure, args);
  int length = std::vsnprintf(nullptr, 0, format, measure);
  va_end(measure);
  std::string message(length > 0 ? static_cast<size_t>(length) : 0, '\0');
  if (length > 0) std::vsnprintf(message.data(), message.size() + 1, format, args);
  emit_line(level, message);
}

void Diagnostics::emit_line(DiagnosticLevel level, std::string_view message) {
  if (message_copy != nullptr) {
    *message_copy += message;
    *message_copy += '\n';
  }
  const std::string& file = shown_file != nullptr ? *shown_file : current_file;
  if (recorded != nullptr && level != DiagnosticLevel::WARNING) {
    recorded->push_back({level, file, current_line, std::string(message)});
  }
  print_formatted(format_diagnostic(form, path_prefix, file, current_line, level, message));
}

void Diagnostics::print_formatted(std::string_view lines) {
  if (capture != nullptr) {
    *capture += lines;
  } else {
    std::fwrite(lines.data(), 1, lines.size(), stderr);
  }
}

void Diagnostics::report_warning(const char* format, ...) {
  va_list args;
  va_start(args, format);
  emit(DiagnosticLevel::WARNING, format, args);
  va_end(args);
  ++warning_count;
}

void Diagnostics::report_error(const char* format, ...) {
  va_list args;
  va_start(args, format);
  emit(DiagnosticLevel::ERROR, format, args);
  va_end(args);
  ++error_count;
}

void Diagnostics::report_fatal(const char* format, ...) {
  va_list args;
  va_start(args, format);
  emit(DiagnosticLevel::FATAL, format, args);
  va_end(args);
  throw FatalError{};
}

void Diagnostics::print_fatal(const std::string& message) {
  emit_line(DiagnosticLevel::FATAL, message);
}

}  // namespace lexicomp
