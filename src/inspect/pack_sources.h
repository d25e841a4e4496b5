#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "run/run.h"

namespace lexicomp {

// The master file and the file argument, read and compiled in memory by the passes of the
// runs; nothing is written. A fatal problem ends only the compile it is in.
struct PackSources {
  PackSources() = default;
  PackSources(const PackSources&) = delete;
  PackSources& operator=(const PackSources&) = delete;

  // What the compiles were asked for; the runs point here, so that the sources outlive the
  // caller's options.
  Options options;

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

  std::string messages;  // every diagnostic of the compiles, in the options' form

  // The master, once read without an error; null otherwise.
  const Master* master() const;
  // The run whose language and texts a pack of the file argument was made with: the file's
  // once read, otherwise the master's. Null without a master that was read.
  const Run* language_run() const;
};

// Read and compile the master file and the options' file argument (with their -t or -w) from
// the disk.
std::unique_ptr<PackSources> compile_sources(const Options& options);

// The same on texts in memory, named as MASTER_FILE and the file argument; a null text is a
// file that is not there.
std::unique_ptr<PackSources> compile_source_texts(const Options& options,
                                                  const std::string* master_text,
                                                  const std::string* file_text);

// Point `diag` at `pack` (line 0, in the options' diagnostic form) and read the pack into
// `bytes`; false, after the error "cannot be read", when it cannot be.
bool read_requested_pack(const Options& options, const std::string& pack, Diagnostics& diag,
                         std::string& bytes);

}  // namespace lexicomp
