#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace lexicomp {

enum class DiagnosticFormat { TEXT, JSON, GITHUB };
enum class DiagnosticLevel { WARNING, ERROR, FATAL };

// One diagnostic as one whole line ending in '\n'. TEXT is "file:line: Warning: message" and
// ignores `path_prefix` and `language`; JSON and GITHUB put `path_prefix` before the file name
// and name a non-empty `language`, as given (JSON: a "language" field; GITHUB: the title). GITHUB
// leaves out the line where it is 0 and reports fatal problems as errors.
std::string format_diagnostic(DiagnosticFormat format, std::string_view path_prefix,
                              std::string_view file, int32_t line, DiagnosticLevel level,
                              std::string_view message, std::string_view language = {});
// The same line appended to `out`, which grows as a string grows: a run's messages go into
// one string, or one buffer of a thread, rather than a string of their own each.
void append_diagnostic(std::string& out, DiagnosticFormat format, std::string_view path_prefix,
                       std::string_view file, int32_t line, DiagnosticLevel level,
                       std::string_view message, std::string_view language = {});

// Append `bytes` as a JSON string literal with its quotes. Control characters are escaped and
// every byte that is not part of a valid UTF-8 sequence becomes U+FFFD, so the result is
// always valid JSON whatever the bytes.
void append_json_string(std::string& out, std::string_view bytes);

// Workflow-command escaping of a message: '%', CR and LF as %25, %0D, %0A; other bytes as
// they are.
std::string github_escape_data(std::string_view text);
// The same for a property value (file=...), which also escapes ':' and ',' as %3A and %2C.
std::string github_escape_property(std::string_view text);

// "::notice file=<prefix+file>::<summary>\n", the per-file totals line at the end of a run in
// the GITHUB form; the summary is escaped as data.
std::string github_notice(std::string_view path_prefix, std::string_view file,
                          std::string_view summary);

}  // namespace lexicomp
