#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/diagnostic_format.h"
#include "frontend/options.h"

namespace lexicomp {

// The whole command line: the base options at their fixed places, the extension options, and
// every argument error, one line each. With errors nothing else may happen.
struct CommandLine {
  Options options;
  bool has_extension_options = false;
  std::vector<std::string> errors;
};

// Take the extension options out of `args` wherever they stand (up to a lone "--"), check them
// and their values, then read the rest as the base command line does, and check that every
// option given means something with it.
CommandLine parse_command_line(const std::vector<std::string>& args);

// The -h text, a blank line, then one line per extension option.
std::string help_all_text();

// The extension options' names without "--", in the order of their rows and of --help-all.
std::vector<std::string_view> extension_option_names();

// "80" or "99.5" (at most two decimals, at most 100) as hundredths; -1 when malformed.
int32_t parse_percentage(std::string_view text);

}  // namespace lexicomp
