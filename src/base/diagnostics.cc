#include "base/diagnostics.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "base/game_charset.h"
#include "base/thread_scratch.h"
#include "base/utf8.h"

namespace lexicomp {

// Messages quote names and texts of any length, so they are formatted whole rather than cut
// at a fixed buffer size. Most fit in a small one, which spares them a second formatting: a
// run that warns about every untranslated string formats one message per string.
void Diagnostics::emit(DiagnosticLevel level, const char* format, va_list args) {
  char small[256];
  va_list first;
  va_copy(first, args);
  int length = std::vsnprintf(small, sizeof small, format, first);
  va_end(first);
  if (length < 0) length = 0;
  if (static_cast<size_t>(length) < sizeof small) {
    emit_line(level, std::string_view(small, static_cast<size_t>(length)));
    return;
  }
  std::string message(static_cast<size_t>(length), '\0');
  std::vsnprintf(message.data(), message.size() + 1, format, args);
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
  if (collected != nullptr) {
    collected->push_back({level, file, current_line, shown_text(message)});
    return;
  }
  if (held != nullptr) {
    std::string lines;
    append_formatted(lines, level, file, message);
    held->push_back({file, current_line, std::move(lines)});
    return;
  }
  if (capture != nullptr) {
    append_formatted(*capture, level, file, message);
    return;
  }
  // One buffer per thread for the lines it prints: a run that warns about every untranslated
  // string made and freed a string for each. A thread_local string aborted the run when the
  // first line it printed was that memory ran out: glibc could not register its destructor.
  struct PrintedLines;
  std::string& lines = thread_scratch<std::string, PrintedLines>();
  lines.clear();
  append_formatted(lines, level, file, message);
  print_formatted(lines);
  // A message that quotes a huge text leaves no huge buffer behind.
  if (lines.capacity() > (1u << 16)) std::string().swap(lines);
}

void Diagnostics::append_formatted(std::string& out, DiagnosticLevel level, const std::string& file,
                                   std::string_view message) const {
  if (form == DiagnosticFormat::TEXT) {
    append_diagnostic(out, form, path_prefix, file, current_line, level, message);
    return;
  }
  // The machine-read forms are UTF-8: texts of language files are in the game's set, and a
  // file name is the system's. The prefix is the user's, and joins the name as given.
  std::string shown_path = path_prefix + file;
  if (!is_printable_utf8(shown_path)) shown_path = path_prefix + file_name_as_utf8(file);
  std::string shown = shown_text(message);
  std::string shown_language =
      language.empty() ? std::string() : path_prefix + file_name_as_utf8(language);
  append_diagnostic(out, form, "", shown_path, current_line, level, shown, shown_language);
}

std::string Diagnostics::shown_text(std::string_view message) const {
  return quotes_utf8 && is_valid_utf8(message) ? std::string(message) : game_text_as_utf8(message);
}

void Diagnostics::print_held() {
  if (held == nullptr) return;
  std::vector<HeldMessage>& kept = *held;
  held = nullptr;
  order_lines_per_file(kept);
  for (const HeldMessage& message : kept) print_formatted(message.lines);
  kept.clear();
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
  ++fatal_count;
  throw FatalError{};
}

void Diagnostics::print_fatal(const std::string& message) {
  emit_line(DiagnosticLevel::FATAL, message);
}

}  // namespace lexicomp
