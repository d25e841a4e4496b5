#pragma once

#include <algorithm>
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

// A printed message kept back, with the place it names.
struct HeldMessage {
  std::string file;
  int32_t line;
  std::string lines;  // as printed
};

// An error or fatal message as it was printed, for a page that says why a file failed.
struct RecordedMessage {
  DiagnosticLevel level = DiagnosticLevel::ERROR;
  std::string file;
  int32_t line = 0;
  std::string message;
};

// Put each file's messages in line order (a stable order), in the places its messages took.
template <typename Message>
void order_lines_per_file(std::vector<Message>& messages) {
  std::vector<size_t> order(messages.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  auto by_file = [&](size_t a, size_t b) { return messages[a].file < messages[b].file; };
  std::vector<size_t> places = order;
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    if (messages[a].file != messages[b].file) return by_file(a, b);
    return messages[a].line < messages[b].line;
  });
  std::stable_sort(places.begin(), places.end(), by_file);
  std::vector<Message> ordered(messages.size());
  for (size_t k = 0; k < order.size(); ++k) ordered[places[k]] = std::move(messages[order[k]]);
  messages = std::move(ordered);
}

// Where every message points and how many warnings and errors have been seen. Lines go to
// stderr, or to `capture` when a test or a parallel translation sets it.
struct Diagnostics {
  std::string current_file = "(unknown file)";
  int32_t current_line = 0;
  int32_t warning_count = 0;
  int32_t error_count = 0;
  int32_t fatal_count = 0;  // more than one only when keep_going
  // A fatal problem ends only the text it is in (within_text), not the run.
  bool keep_going = false;
  std::string* capture = nullptr;
  DiagnosticFormat form = DiagnosticFormat::TEXT;
  std::string path_prefix;              // before every file name in the JSON and GITHUB forms
  std::string* message_copy = nullptr;  // also receives each message's text and a line end
  // Under --all, the language file that messages belong to, named in the machine-read forms.
  std::string language;
  // The texts that messages quote are UTF-8 rather than the game's set: the machine-read forms
  // take valid UTF-8 as it is.
  bool quotes_utf8 = false;
  // Also receives each error and fatal message; set only for the status page.
  std::vector<RecordedMessage>* recorded = nullptr;
  // When set, the file that messages name in place of current_file: a pass that turns from one
  // file to another for every text points here rather than copying names. settle_file ends it.
  const std::string* shown_file = nullptr;
  // When set, messages are kept here instead of printed, until print_held.
  std::vector<HeldMessage>* held = nullptr;
  // When set, every message, warnings too, is kept here instead of printed or held, its text as
  // the machine-read forms show it (UTF-8): for a caller that shows messages its own way.
  std::vector<RecordedMessage>* collected = nullptr;

  // Print "file:line: Warning: message"; changes nothing else.
  void report_warning(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // Print "file:line: Error: message" and count it; the caller decides what to skip.
  void report_error(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // Print "file:line: FATAL: message", count it and throw FatalError.
  [[noreturn]] void report_fatal(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // Print a fatal line without throwing, for a fatal problem that has already unwound.
  void print_fatal(const std::string& message);
  // Print lines that a copy of this one captured, where this one prints; counts nothing.
  void print_formatted(std::string_view lines);
  // Print the messages held, each file's in line order (a stable order, in the places its
  // messages took), and hold no more. For a run that keeps going, whose passes meet the faults
  // of one file in turn.
  void print_held();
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
  // The lines of one message in this form, at the current line, appended to `out`.
  void append_formatted(std::string& out, DiagnosticLevel level, const std::string& file,
                        std::string_view message) const;
  // A message's text as the machine-read forms show it.
  std::string shown_text(std::string_view message) const;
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

// Run `pass`; a fatal report ends it with false, and running out of memory passes on. For a
// pass whose messages are not printed as this run's: there, running out of memory caught
// would be taken for what the pass found.
template <typename Pass>
bool survive_fatal_report(Pass&& pass) {
  try {
    pass();
    return true;
  } catch (const FatalError&) {
    return false;
  }
}

// Run `text`, the work on one text. When `diag` keeps going, a fatal report ends only this
// text, and false says so; otherwise it ends the run, as ever.
template <typename Text>
[[gnu::noinline]] bool text_kept_going_past(Text& text) {
  return survive_fatal_report(text);
}

// The catch stays out of line: the passes it wraps run once per line and text, and must be
// inlined as they were without it.
template <typename Text>
bool within_text(Diagnostics& diag, Text text) {
  if (diag.keep_going) [[unlikely]] {
    return text_kept_going_past(text);
  }
  text();
  return true;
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
