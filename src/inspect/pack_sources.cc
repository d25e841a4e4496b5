/*
 * Builds the master's pack and the file argument's pack in memory, along with the language data
 * and diagnostics behind them. The two compile functions differ only in the reader they hand to
 * compile_with, one going to the disk and the other to strings. It reads and hashes the master,
 * writes its pack, then reads and writes the file against that master. The flags in PackSources
 * record how far this got, and the accessors rely on them to choose a run.
 */
#include "inspect/pack_sources.h"

#include <filesystem>
#include <new>

#include "base/file_bytes.h"
#include "output/pack_writer.h"
#include "output/version_hash.h"
#include "source/language_reader.h"

namespace lexicomp {
namespace {

namespace fs = std::filesystem;

// Equal names match even when no such file exists, where fs::equivalent could only report an
// error. Any error counts as different files.
bool same_file(const std::string& a, const std::string& b) {
  if (a == b) return true;
  std::error_code error;
  return fs::equivalent(a, b, error) && !error;
}

// The master as the master run reads and writes it, then the file argument as its own run
// would compile it against that master. `read(run, path, master)` reads one file.
template <typename Read>
std::unique_ptr<PackSources> compile_with(const Options& options, bool master_found,
                                          bool file_is_master, Read read) {
  auto sources = std::make_unique<PackSources>();
  PackSources& s = *sources;
  s.options = options;
  s.file_given = !options.translation_file.empty();
  s.file_is_master = s.file_given && file_is_master;
  s.master_found = master_found;
  // Without a file argument a missing master is only nothing to compare with; a file needs it,
  // and its compile fails as a run's would.
  if (!master_found && !s.file_given) return sources;

  s.master_run = std::make_unique<Run>(s.options);
  Run& master = *s.master_run;
  // The run keeps a pointer to this member, so the sources must stay at one address; hence the
  // heap object.
  master.diag.capture = &s.messages;
  master.master_run = true;
  bool read_whole = survive_fatal(master.diag, [&] {
    read(master, MASTER_FILE, true);
    compute_version(master);
  });
  finish_master(master);
  // An ordinary error lets the read reach its end, so read_whole alone is not enough: with one
  // such error it is true, yet master_read becomes false and no pack is made.
  s.master_read = read_whole && master.diag.error_count == 0;
  if (!s.master_read) return sources;
  // A failure here does not stop the file's compile, which needs only a master that was read.
  s.master_compiles = survive_fatal(
      master.diag, [&] { s.master_pack = language_pack_bytes(master, UNTRANSLATED_NONE); });

  if (!s.file_given) return sources;
  if (s.file_is_master) {
    s.file_read = true;
    s.file_compiles = s.master_compiles;
    s.file_pack = s.master_pack;
    return sources;
  }
  s.file_run = std::make_unique<Run>(*master.master, s.options);
  Run& file = *s.file_run;
  file.diag.capture = &s.messages;
  s.file_read = survive_fatal(file.diag, [&] { read(file, options.translation_file, false); });
  // After ordinary errors file_read stays true, so language_run still gives this run though it has
  // no pack.
  if (s.file_read && file.diag.error_count == 0) {
    s.file_compiles = survive_fatal(
        file.diag, [&] { s.file_pack = language_pack_bytes(file, options.untranslated_mode); });
  }
  return sources;
}

}  // namespace

const Master* PackSources::master() const { return master_read ? master_run->master : nullptr; }

const Run* PackSources::language_run() const {
  if (!master_read) return nullptr;
  return file_run != nullptr && file_read ? file_run.get() : master_run.get();
}

std::unique_ptr<PackSources> compile_sources(const Options& options) {
  std::error_code error;
  bool master_found = fs::exists(MASTER_FILE, error);
  return compile_with(options, master_found, same_file(options.translation_file, MASTER_FILE),
                      [](Run& run, const std::string& path, bool master) {
                        read_language_file(run, path, master);
                      });
}

std::unique_ptr<PackSources> compile_source_texts(const Options& options,
                                                  const std::string* master_text,
                                                  const std::string* file_text) {
  return compile_with(options, master_text != nullptr, options.translation_file == MASTER_FILE,
                      [&](Run& run, const std::string& name, bool master) {
                        const std::string* text = master ? master_text : file_text;
                        // The dereference below relies on report_fatal not returning.
                        if (text == nullptr) {
                          ScopedLocation at_file(run.diag, name, 0);
                          run.diag.report_fatal("Cannot open file");
                        }
                        read_language_text(run, name, *text, master);
                      });
}

bool read_requested_pack(const Options& options, const std::string& pack, Diagnostics& diag,
                         std::string& bytes) {
  print_as_options_say(diag, options);
  diag.current_file = pack;
  diag.current_line = 0;
  FileBytes file = read_file_bytes(pack);
  if (file.read) {
    // The explicit size keeps the zero bytes inside a pack.
    bytes.assign(file.buffer.c_str(), file.buffer.size());
    return true;
  }
  diag.report_error("cannot be read");
  return false;
}

}  // namespace lexicomp
