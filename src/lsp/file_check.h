#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/diagnostic_format.h"
#include "run/options.h"
#include "run/run.h"

namespace lexicomp {

// One message about a file, as `--check --keep-going --diagnostics=json` gives it; a
// character the game's set lacks also has its column (in characters, from 1).
struct FileDiagnostic {
  int32_t line = 0;
  DiagnosticLevel level = DiagnosticLevel::ERROR;
  std::string message;
  int32_t column = 0;  // 0: the whole line
};

// The editor's text of a language file in the game's set, and the characters it lacks.
struct ConvertedText {
  std::string bytes;
  std::vector<FileDiagnostic> foreign;
};
ConvertedText convert_editor_text(std::string_view utf8);

// The master file read and checked in memory, as a run that keeps going and writes nothing,
// to check translations against.
class CheckedMaster {
 public:
  CheckedMaster();
  // Read `utf8` (the editor's text, or the file's bytes when `utf8` is false) as the master.
  void load(std::string_view text, bool utf8);
  // Nullptr when its reading ended at a fatal problem, or before the first load.
  const Master* master() const { return read_ ? run_->master : nullptr; }
  // The messages about the master file.
  const std::vector<FileDiagnostic>& messages() const { return messages_; }
  // The master file in the game's set, and its line `line` (from 1) without the line end.
  const std::string& bytes() const { return bytes_; }
  std::string_view line(int32_t line) const;
  const Options& options() const { return options_; }

 private:
  Options options_;
  std::unique_ptr<Run> run_;
  bool read_ = false;
  std::string bytes_;
  std::vector<size_t> starts_;
  std::vector<FileDiagnostic> messages_;
};

// The messages about translation `name` whose text (UTF-8) is `utf8`, against `master`.
std::vector<FileDiagnostic> check_translation(const CheckedMaster& master, const std::string& name,
                                              std::string_view utf8);

}  // namespace lexicomp
