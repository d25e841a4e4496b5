#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "base/diagnostic_format.h"
#include "run/run.h"
#include "run/untranslated_mode.h"

namespace lexicomp {

// What --dump and --verify were asked to look at.
struct InspectRequest {
  std::string pack;         // the pack's path
  std::string master_file;  // the master language file
  std::string file;         // the file argument, the language file the pack was made from
  UntranslatedMode mode = UNTRANSLATED_NONE;  // the -t/-w that the file argument is compiled with
  std::string header_file;                    // where the C header is looked for
  DiagnosticFormat form = DiagnosticFormat::TEXT;
  std::string path_prefix;
};

// The master file and the file argument, read and compiled in memory by the passes of the
// runs; nothing is written. A fatal problem ends only the compile it is in.
struct PackSources {
  PackSources() = default;
  PackSources(const PackSources&) = delete;
  PackSources& operator=(const PackSources&) = delete;

  bool master_found = false;  // the master file is there
  bool master_read = false;   // read and hashed without an error: its ids, names and version
  bool master_compiles = false;
  std::string master_pack;          // what the master run writes
  std::unique_ptr<Run> master_run;  // holds the master once it is found

  bool file_given = false;
  bool file_is_master = false;  // the file argument names the master file itself
  bool file_read = false;       // read against the master without a fatal problem
  bool file_compiles = false;
  std::string file_pack;          // what compiling the file argument with its -t/-w writes
  std::unique_ptr<Run> file_run;  // the file's translation; null for the master itself

  std::string messages;  // every diagnostic of the compiles, in the request's form

  // The master, once read without an error; null otherwise.
  const Master* master() const;
  // The run whose language and texts a pack of the file argument was made with: the file's
  // once read, otherwise the master's. Null without a master that was read.
  const Run* language_run() const;
};

// Read and compile the request's master file and file argument from the disk.
std::unique_ptr<PackSources> compile_sources(const InspectRequest& request);

// The same on texts in memory, named as the request names them; a null text is a file that
// is not there.
std::unique_ptr<PackSources> compile_source_texts(const InspectRequest& request,
                                                  const std::string* master_text,
                                                  const std::string* file_text);

// Point `diag` at the request's pack (line 0, in the request's diagnostic form) and read the
// pack into `bytes`; false, after the error "cannot be read", when it cannot be.
bool read_requested_pack(const InspectRequest& request, Diagnostics& diag, std::string& bytes);

}  // namespace lexicomp
