#pragma once

#include <cstdarg>
#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include "base/diagnostic_format.h"

namespace lexicomp {

// Thrown by report_fatal after its line is printed; caught only by lexicomp_main. Not an
// std::exception, so no generic handler can swallow it by accident.
struct FatalError {};

// An error or fatal message as it was printed, for a page that says why a file failed.
struct RecordedMessage {
  DiagnosticLevel level = DiagnosticLevel::ERROR;
  std::string file;
  int32_t line = 0;
  std::string message;
};

// Where every message points and how many warnings and errors have been seen. Lines go to
// stderr, or to `capture` when a test or a parallel translation sets it.
struct Diagnostics {
  std::string current_file = "(unknown file)";
  int32_t current_line = 0;
  int32_t warning_count = 0;
  int32_t error_count = 0;
  std::string* capture = nullptr;
  DiagnosticFormat form = DiagnosticFormat::TEXT;
  std::string path_prefix;              // before every file name in the JSON and GITHUB forms
  std::string* message_copy = nullptr;  // also receives each message's text and a line end
  // Also receives each error and fatal message; set only for the status page.
  std::vector<RecordedMessage>* recorded = nullptr;
  // When set, the file that messages name in place of current_file: a pass that turns from one
  // file to another for every text points here rather than copying names. settle_file ends it.
  const std::string* shown_file = nullptr;

  // Print "file:line: Warning: message"; changes nothing else.
  void report_warning(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // Print "file:line: Error: message" and count it; the caller decides what to skip.
  void report_error(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // Print "file:line: FATAL: message" and throw FatalError.
  [[noreturn]] void report_fatal(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // Print a fatal line without throwing, for a fatal problem that has already unwound.
  void print_fatal(const std::string& message);
  // Print lines that a copy of this one captured, where this one prints; counts nothing.
  void print_formatted(std::string_view lines);
  // Make the file shown, if any, current_file again.
  void settle_file() {
    if (shown_file == nullptr) return;
    current_file = *shown_file;
    shown_file = nullptr;
  }

 private:
  void emit(DiagnosticLevel level, const char* format, va_list args)
      __attribute__((format(printf, 3, 0)));
  void emit_line(DiagnosticLevel level, std::string_view message);
};

// Points the messages of a passage at another file and line, and back when it ends.
class ScopedLocation {
 public:
  ScopedLocation(Diagnostics& diag, const std::string& file, int32_t line)
      : diag_(diag), file_(diag.current_file), shown_(diag.shown_file), line_(diag.current_line) {
    diag.current_file = file;
    diag.shown_file = nullptr;
    diag.current_line = line;
  }
  ~ScopedLocation() {
    diag_.current_file = file_;
    diag_.shown_file = shown_;
    diag_.current_line = line_;
  }
  ScopedLocation(const ScopedLocation&) = delete;
  ScopedLocation& operator=(const ScopedLocation&) = delete;

 private:
  Diagnostics& diag_;
  std::string file_;
  const std::string* shown_;
  int32_t line_;
};

// Run `pass`; a fatal report, or running out of memory (reported as one, not as an abort),
// ends it with false. The boundary for the passes that one fatal problem must not end all of.
template <typename Pass>
bool survive_fatal(Diagnostics& diag, Pass pass) {
  try {
    pass();
    return true;
  } catch (const FatalError&) {
    return false;
  } catch (const std::bad_alloc&) {
    diag.print_fatal("out of memory");
    return false;
  }
}

// Copies the message texts of a passage into `copy` (or nowhere, for nullptr).
class CopiedMessages {
 public:
  CopiedMessages(Diagnostics& diag, std::string* copy) : diag_(diag), saved_(diag.message_copy) {
    diag.message_copy = copy;
  }
  ~CopiedMessages() { diag_.message_copy = saved_; }
  CopiedMessages(const CopiedMessages&) = delete;
  CopiedMessages& operator=(const CopiedMessages&) = delete;

 private:
  Diagnostics& diag_;
  std::string* saved_;
};

}  // namespace lexicomp
