/*
 * Turns the parsed options into output paths and message settings, the latter through one function
 * that UTF-8 actions share.
 */
#include "run/options.h"

namespace lexicomp {

std::string output_path(const Options& options, const std::string& name) {
  const std::string& dir = options.output_dir;
  if (dir.empty()) return name;
  // "out" and "out/" both give "out/a.lng" for "a.lng"; back() needs the empty directory handled
  // first.
  return dir.back() == '/' ? dir + name : dir + "/" + name;
}

void print_as_options_say(Diagnostics& diag, const Options& options) {
  diag.form = options.diagnostics;
  diag.path_prefix = options.path_prefix;
  diag.keep_going = options.keep_going;
}

Diagnostics utf8_action_diagnostics(const Options& options, const std::string& file) {
  Diagnostics diag;
  print_as_options_say(diag, options);
  diag.current_file = file;
  diag.current_line = 0;
  diag.quotes_utf8 = true;
  return diag;
}

}  // namespace lexicomp
