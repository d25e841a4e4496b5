/*
 * Splits a command line between the extension options, described by one table, and the base
 * parser, and collects every complaint instead of stopping at the first. parse_command_line looks
 * each long option up in the table, lets the row's setter store the value, and leaves the other
 * arguments, in order, to parse_base_options. Only then does check_scopes compare the options
 * given with each other and with the run the base parser found, so the order of options on the
 * command line does not affect whether they fit together. The same table yields the option names
 * and the --help-all text, so a new row shows up in all of them.
 */
#include "frontend/extension_options.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace lexicomp {
namespace {

// REQUIRED takes its value after "=" or from the next argument. OPTIONAL takes one only after "=",
// so in "--stats json" the word json goes to the base parser. NONE refuses "=".
enum class Value { NONE, REQUIRED, OPTIONAL };

// Where an option means something: the table's "with" column.
enum class Scope {
  // Beside an ordinary run this is never refused; beside an action the row's fit bits decide.
  ANY_RUN,             // a master run, a translation run or --all
  TRANSLATION_OR_ALL,  // a translation run or --all
  MASTER_OR_ALL,       // a master run or --all
  WITHOUT_FILE,        // a run without a file argument (--all itself)
  WITH_ALL,            // only beside --all
  // Needs --diagnostics to be json or github.
  WITH_MACHINE_DIAGNOSTICS,
  ACTION,  // does something else instead of a run
};

using Apply = bool (*)(Options& options, std::string_view value, std::string& fault);

// What an action takes beside it, on the action's row; which actions an option means
// something beside, on the option's row (a run's option means nothing beside an action).
constexpr uint8_t FIT_FILE = 1;      // the action takes the file argument
constexpr uint8_t FIT_MODE = 2;      // ... and -t/-w
constexpr uint8_t FIT_DUMP = 4;      // --dump
constexpr uint8_t FIT_VERIFY = 8;    // --verify
constexpr uint8_t FIT_CONVERT = 16;  // --to-latin1
// Means something only on an action's row. An action with FIT_FILE alone may go without the file.
constexpr uint8_t NEEDS_FILE = 32;   // the action cannot do without the file argument
constexpr uint8_t FIT_EXPORT = 64;   // --export-po
// The last free bit of a uint8_t: one more flag needs a wider type, here and in OptionRow.
constexpr uint8_t FIT_IMPORT = 128;  // --import-po
// The bits that name an action. check_scopes masks with them so that FIT_FILE, FIT_MODE and
// NEEDS_FILE cannot count as a match between an option and an action.
constexpr uint8_t FIT_ACTIONS = FIT_DUMP | FIT_VERIFY | FIT_CONVERT | FIT_EXPORT | FIT_IMPORT;

// One extension option: everything about it is in its row.
struct OptionRow {
  const char* name;  // without the leading "--"
  Value value;
  // For an OPTIONAL value this holds the "=" and the brackets itself; for a REQUIRED one
  // help_all_text adds the "=".
  const char* value_help;  // how --help-all shows the value
  Scope scope;
  const char* help;
  // Stores the value in the options; on false it has put the message for the user in fault.
  Apply apply;
  // Left at 0 on a run's option, it goes with no action; left at 0 on an action, the action takes
  // neither a file nor a run's option.
  uint8_t fit = 0;
};

// In these setters the assignment's own value, true, is the report of success.
bool set_all(Options& o, std::string_view, std::string&) { return o.all = true; }
bool set_check(Options& o, std::string_view, std::string&) { return o.check = true; }
bool set_lint(Options& o, std::string_view, std::string&) { return o.lint = true; }
bool set_keep_going(Options& o, std::string_view, std::string&) { return o.keep_going = true; }
bool set_help_all(Options& o, std::string_view, std::string&) { return o.help_all = true; }
bool set_to_latin1(Options& o, std::string_view, std::string&) { return o.to_latin1 = true; }
bool set_stale(Options& o, std::string_view, std::string&) { return o.stale = true; }
bool set_watch(Options& o, std::string_view, std::string&) { return o.watch = true; }
bool set_lsp(Options& o, std::string_view, std::string&) { return o.lsp = true; }

// At most four characters are read, so the sum stays far inside int32_t. "0008" gives 8; "1025"
// fails the range and "00008" the length.
bool set_jobs(Options& o, std::string_view value, std::string& fault) {
  int32_t jobs = 0;
  bool digits =
      !value.empty() && value.size() <= 4 &&
      std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (digits) {
    for (char c : value) jobs = jobs * 10 + (c - '0');
  }
  if (!digits || jobs < 1 || jobs > 1024) {
    fault = "--jobs needs a number from 1 to 1024, not '" + std::string(value) + "'";
    return false;
  }
  o.jobs = jobs;
  return true;
}

bool set_stats(Options& o, std::string_view value, std::string& fault) {
  // Empty means a bare --stats: an empty value after "=" is refused before any setter is called.
  if (value.empty() || value == "text") {
    o.stats = StatsFormat::TEXT;
  } else if (value == "json") {
    o.stats = StatsFormat::JSON;
  } else {
    fault = "--stats needs text or json, not '" + std::string(value) + "'";
    return false;
  }
  return true;
}

bool set_min_complete(Options& o, std::string_view value, std::string& fault) {
  // Kept in hundredths of a percent: "97.5" is stored as 9750. A bad value leaves -1 in the
  // options, together with an error.
  o.min_complete = parse_percentage(value);
  if (o.min_complete >= 0) return true;
  fault = "--min-complete needs a percentage from 0 to 100 with at most two decimals, not '" +
          std::string(value) + "'";
  return false;
}

bool set_fail_on(Options& o, std::string_view value, std::string& fault) {
  if (value != "error" && value != "warning") {
    fault = "--fail-on needs error or warning, not '" + std::string(value) + "'";
    return false;
  }
  // Assigned either way, so the last --fail-on wins: error after warning turns it off again.
  o.fail_on_warning = value == "warning";
  return true;
}

// check_scopes reads the stored format once all arguments are parsed, so --path-prefix may come
// before this option.
bool set_diagnostics(Options& o, std::string_view value, std::string& fault) {
  if (value == "text") {
    o.diagnostics = DiagnosticFormat::TEXT;
  } else if (value == "json") {
    o.diagnostics = DiagnosticFormat::JSON;
  } else if (value == "github") {
    o.diagnostics = DiagnosticFormat::GITHUB;
  } else {
    fault = "--diagnostics needs text, json or github, not '" + std::string(value) + "'";
    return false;
  }
  return true;
}

bool set_path_prefix(Options& o, std::string_view value, std::string&) {
  o.path_prefix = value;
  return true;
}

bool set_report(Options& o, std::string_view value, std::string&) {
  o.report_file = value;
  return true;
}

bool set_pseudo(Options& o, std::string_view value, std::string&) {
  o.pseudo_file = value;
  return true;
}

bool set_dump(Options& o, std::string_view value, std::string&) {
  // A non-empty pack name here, or in verify_pack, is also how parse_command_line knows that
  // --output-dir will not be written to.
  o.dump_pack = value;
  return true;
}

bool set_verify(Options& o, std::string_view value, std::string&) {
  o.verify_pack = value;
  return true;
}

bool set_export_po(Options& o, std::string_view value, std::string&) {
  o.export_po = value;
  return true;
}

bool set_import_po(Options& o, std::string_view value, std::string&) {
  o.import_po = value;
  return true;
}

bool set_output_dir(Options& o, std::string_view value, std::string&) {
  // Whether the translation file's name suits this directory is checked at the end of
  // parse_command_line, when the file is known.
  o.output_dir = value;
  return true;
}

bool set_skip_below(Options& o, std::string_view value, std::string& fault) {
  // The same scale and the same -1 as in set_min_complete.
  o.skip_below = parse_percentage(value);
  if (o.skip_below >= 0) return true;
  fault = "--skip-below needs a percentage from 0 to 100 with at most two decimals, not '" +
          std::string(value) + "'";
  return false;
}

// Under --output-dir a translation's pack lands at DIR joined with its name, which must not
// lead out of DIR.
bool stays_inside(const std::string& relative) {
  if (relative.empty() || relative[0] == '/') return false;
  size_t start = 0;
  // Goes through the parts between slashes; "<=" lets an empty part after a final slash through
  // without reading past the end. "lang/../x" gives "lang", then "..", and is refused, while
  // "a..b" is a plain name. Any ".." is refused, even one that would still end inside.
  while (start <= relative.size()) {
    size_t end = relative.find('/', start);
    if (end == std::string::npos) end = relative.size();
    if (relative.compare(start, end - start, "..") == 0) return false;
    start = end + 1;
  }
  return true;
}

// The order is the order of --help-all.
const OptionRow OPTION_ROWS[] = {
    {"all", Value::NONE, "", Scope::WITHOUT_FILE,
     "master run, then every translation lang/*.txt, in one run", set_all, FIT_EXPORT},
    {"jobs", Value::REQUIRED, "N", Scope::WITH_ALL,
     "translations worked on at once (1-1024; default: the CPUs available)", set_jobs},
    {"check", Value::NONE, "", Scope::ANY_RUN, "read and check everything, write nothing",
     set_check, FIT_CONVERT | FIT_IMPORT},
    {"keep-going", Value::NONE, "", Scope::ANY_RUN,
     "a fatal problem ends only the text it is in: one run shows every fault", set_keep_going,
     FIT_EXPORT},
    {"stats", Value::OPTIONAL, "[=text|json]", Scope::ANY_RUN,
     "print each language file's result record on standard output", set_stats, FIT_EXPORT},
    {"min-complete", Value::REQUIRED, "P", Scope::TRANSLATION_OR_ALL,
     "a translation below P percent is an error and is not written", set_min_complete},
    {"skip-below", Value::REQUIRED, "P", Scope::TRANSLATION_OR_ALL,
     "a translation below P percent is left out, with a warning", set_skip_below},
    {"fail-on", Value::REQUIRED, "error|warning", Scope::ANY_RUN,
     "warning: any warning makes the exit status 1", set_fail_on,
     FIT_CONVERT | FIT_EXPORT | FIT_IMPORT},
    {"lint", Value::NONE, "", Scope::ANY_RUN,
     "warn about what the game or its C compiler would misread (encodings, names)", set_lint,
     FIT_EXPORT},
    {"diagnostics", Value::REQUIRED, "text|json|github", Scope::ANY_RUN,
     "how diagnostics are printed", set_diagnostics, FIT_ACTIONS},
    {"path-prefix", Value::REQUIRED, "P", Scope::WITH_MACHINE_DIAGNOSTICS,
     "put P before every file name in json and github diagnostics", set_path_prefix, FIT_ACTIONS},
    {"output-dir", Value::REQUIRED, "DIR", Scope::ANY_RUN,
     "write the outputs under DIR (created) instead of the working directory", set_output_dir,
     FIT_VERIFY},
    {"report", Value::REQUIRED, "FILE", Scope::TRANSLATION_OR_ALL,
     "also write FILE, an HTML page of the state of the translations", set_report},
    {"stale", Value::NONE, "", Scope::TRANSLATION_OR_ALL,
     "warn about translations whose master text changed since, from the git history", set_stale,
     FIT_EXPORT},
    {"pseudo", Value::REQUIRED, "FILE", Scope::MASTER_OR_ALL,
     "also write FILE, a pseudo-localised pack of the master strings", set_pseudo},
    {"dump", Value::REQUIRED, "PACK", Scope::ACTION,
     "print PACK readably; FILE: the language file it was made from", set_dump,
     FIT_FILE | FIT_DUMP},
    {"verify", Value::REQUIRED, "PACK", Scope::ACTION,
     "check PACK; with [-t|-w] FILE, also that it is what FILE compiles to", set_verify,
     FIT_FILE | FIT_MODE | FIT_VERIFY},
    {"help-all", Value::NONE, "", Scope::ACTION, "print this help with the extension options",
     set_help_all},
    {"to-latin1", Value::NONE, "", Scope::ACTION,
     "rewrite FILE, a UTF-8 language file, in place in the game's character set", set_to_latin1,
     FIT_FILE | FIT_CONVERT | NEEDS_FILE},
    {"export-po", Value::REQUIRED, "PATH", Scope::ACTION,
     "write PO for translation platforms: the template, FILE's, or with --all a directory",
     set_export_po, FIT_FILE | FIT_EXPORT},
    {"import-po", Value::REQUIRED, "PO", Scope::ACTION,
     "take the translations of PO into FILE, in place, checked like a translation run",
     set_import_po, FIT_FILE | FIT_IMPORT | NEEDS_FILE},
    {"watch", Value::NONE, "", Scope::TRANSLATION_OR_ALL,
     "run again whenever an input changes, until Ctrl-C", set_watch},
    {"lsp", Value::NONE, "", Scope::ACTION,
     "a language server for editors on standard input and output", set_lsp},
};

// Names must match in full; abbreviations are not accepted. The pointer is into the static table,
// so it stays valid and two uses of an option give the same pointer, which parse_command_line
// relies on to drop repeats.
const OptionRow* find_row(std::string_view name) {
  for (const OptionRow& row : OPTION_ROWS) {
    if (name == row.name) return &row;
  }
  return nullptr;
}

bool is_base_long_option(const std::string& arg) {
  return arg == "--version" || arg == "--todo" || arg == "--warning" || arg == "--help";
}

// Serves only the hint about misplaced options, not the parsing of them.
bool is_untranslated_option(const std::string& arg) {
  return arg == "-t" || arg == "--todo" || arg == "-w" || arg == "--warning";
}

std::string dashed(const OptionRow& row) { return std::string("--") + row.name; }

// The "with" column against what the rest of the command line asks for.
void check_scopes(CommandLine& line, const std::vector<const OptionRow*>& given) {
  // Needs the base options parsed already, since it reads the action and the untranslated mode.
  // `given` holds each option once, so each is judged once.
  const Options& options = line.options;
  Action base = options.action;
  // -v and -h print and end, and a base error ends too, so whether an option fits the run
  // matters only when there will be one.
  bool run_ahead = base == Action::MASTER_RUN || base == Action::TRANSLATION_RUN;
  bool file = base == Action::TRANSLATION_RUN;
  // Finds the action, if any, before the options are judged against it. Each further action is
  // reported against the one before it: three actions give two errors, and the last one is kept
  // for the loop below.
  const OptionRow* action = nullptr;
  for (const OptionRow* row : given) {
    if (row->scope != Scope::ACTION) continue;
    if (action != nullptr) {
      line.errors.push_back(dashed(*action) + " cannot be used with " + dashed(*row));
    }
    action = row;
  }
  for (const OptionRow* row : given) {
    std::string name = dashed(*row);
    switch (row->scope) {
      // This scope and the next depend on other options alone, not on the kind of run, so they are
      // settled before run_ahead is looked at.
      case Scope::WITH_ALL:
        if (!options.all) line.errors.push_back(name + " needs --all");
        continue;
      case Scope::WITH_MACHINE_DIAGNOSTICS:
        // Text asked for by name is refused just like the default.
        if (options.diagnostics == DiagnosticFormat::TEXT) {
          line.errors.push_back(name + " needs --diagnostics=json or --diagnostics=github");
        }
        continue;
      case Scope::ACTION:
        if (run_ahead && file && (row->fit & FIT_FILE) == 0) {
          line.errors.push_back(name + " cannot be used with a file argument");
        }
        if (run_ahead && !file && (row->fit & NEEDS_FILE) != 0) {
          line.errors.push_back(name + " needs a file argument");
        }
        // Only for actions that take a file but not its mode: --dump is refused beside -t,
        // --verify is not.
        if (run_ahead && options.untranslated_mode != UNTRANSLATED_NONE &&
            (row->fit & FIT_FILE) != 0 && (row->fit & FIT_MODE) == 0) {
          line.errors.push_back(name + " cannot be used with -t or -w");
        }
        continue;
      default:
        break;
    }
    // The scopes left depend on the file argument, which means something only when a run is ahead.
    if (!run_ahead) continue;
    if (action != nullptr) {
      // The option and the action must share an action bit. --check has FIT_CONVERT and
      // FIT_IMPORT: with --to-latin1 they share FIT_CONVERT and it passes; with --dump nothing is
      // left and it is refused. MASTER_OR_ALL has no test of its own in this branch because
      // --pseudo, its one option, has no fit bits and stops here.
      if ((row->fit & action->fit & FIT_ACTIONS) == 0) {
        line.errors.push_back(name + " cannot be used with " + dashed(*action));
      } else if (row->scope == Scope::WITHOUT_FILE && file) {
        // A matching action does not lift the option's own scope: --all --export-po still refuses
        // a file, and --stale --export-po needs a file or --all.
        line.errors.push_back(name + " cannot be used with a file argument");
      } else if (row->scope == Scope::TRANSLATION_OR_ALL && !file && !options.all) {
        line.errors.push_back(name + " needs a translation file or --all");
      }
    } else if (row->scope == Scope::WITHOUT_FILE && file) {
      line.errors.push_back(name + " cannot be used with a file argument");
    } else if (row->scope == Scope::TRANSLATION_OR_ALL && !file && !options.all) {
      line.errors.push_back(name + " needs a translation file or --all");
    } else if (row->scope == Scope::MASTER_OR_ALL && file) {
      line.errors.push_back(name + " cannot be used with a file argument");
    }
  }
}

}  // namespace

// Gives hundredths of a percent, from 0 to 10000, or -1 for anything else. Integers keep it exact:
// "97.5" is 97, then 9700, then 9750 with the 5 counted as tenths. "100" gives 10000 and "100.01"
// gives 10001, which is refused.
int32_t parse_percentage(std::string_view text) {
  size_t point = text.find('.');
  // Without a point the count is npos and the whole text is taken.
  std::string_view whole = text.substr(0, point);
  std::string_view decimals = point == std::string_view::npos ? "" : text.substr(point + 1);
  auto all_digits = [](std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  // ".5" is refused for want of a whole part. Three digits at most keep the arithmetic small: 999
  // becomes 99900 before the final check.
  if (whole.empty() || whole.size() > 3 || !all_digits(whole)) return -1;
  // A point must be followed by one or two digits, so "50." is refused.
  if (point != std::string_view::npos && (decimals.empty() || decimals.size() > 2)) return -1;
  // Also catches a second point, as in "1.2.", where the decimals are "2.".
  if (!all_digits(decimals)) return -1;
  int32_t hundredths = 0;
  for (char c : whole) hundredths = hundredths * 10 + (c - '0');
  hundredths *= 100;
  if (!decimals.empty()) hundredths += (decimals[0] - '0') * 10;
  if (decimals.size() == 2) hundredths += decimals[1] - '0';
  return hundredths <= 10000 ? hundredths : -1;
}

// Never prints or ends anything: what is wrong is gathered in the errors of the result for the
// caller. After a bad option the loop goes on, so one call reports them all.
CommandLine parse_command_line(const std::vector<std::string>& args) {
  CommandLine line;
  std::vector<std::string> rest;
  std::vector<const OptionRow*> given;  // each once, in order of first appearance
  size_t i = 0;
  for (; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // The "--" itself is dropped, and what follows goes to the base parser untouched, even if it
    // looks like an extension option. i is left at the first of those arguments.
    if (arg == "--") {
      line.has_extension_options = true;
      ++i;
      break;
    }
    // Everything without two dashes, such as -t or a file name, keeps its order in rest, which
    // matters to the base parser.
    if (arg.compare(0, 2, "--") != 0 || is_base_long_option(arg)) {
      rest.push_back(arg);
      continue;
    }
    line.has_extension_options = true;
    size_t equals = arg.find('=');
    // "--jobs=4" has its "=" at 6, so 4 characters from 2 on give "jobs". Without "=" the count
    // wraps to a huge number and substr stops at the end. It cannot wrap otherwise, since the two
    // dashes put any "=" at 2 or later.
    std::string_view name = std::string_view(arg).substr(2, equals - 2);
    const OptionRow* row = find_row(name);
    if (row == nullptr) {
      // Shows the name without its value. A value given as a separate argument is not skipped and
      // goes to the base parser.
      line.errors.push_back("unknown option '" + arg.substr(0, equals) + "'");
      continue;
    }
    std::string shown = dashed(*row);
    std::string value;
    if (equals != std::string::npos) {
      value = arg.substr(equals + 1);
      if (row->value == Value::NONE) {
        line.errors.push_back(shown + " takes no value");
        continue;
      }
      if (value.empty()) {
        line.errors.push_back(shown + " needs a value, not an empty one");
        continue;
      }
    } else if (row->value == Value::REQUIRED) {
      // The next argument is taken as the value whatever it looks like: "--report --check" names a
      // file "--check".
      if (i + 1 == args.size()) {
        line.errors.push_back(shown + " needs a value");
        continue;
      }
      value = args[++i];
    }
    std::string fault;
    // A refused value keeps the option out of `given`, so it does not draw a scope error on top.
    if (!row->apply(line.options, value, fault)) {
      line.errors.push_back(fault);
      continue;
    }
    // For a repeated option the later value has replaced the earlier one, but it is listed once: a
    // scope error is not said twice, and an action given twice does not conflict with itself.
    if (std::find(given.begin(), given.end(), row) == given.end()) given.push_back(row);
  }
  // Without a "--" the loop ended with i at args.size() and this adds nothing.
  rest.insert(rest.end(), args.begin() + static_cast<std::ptrdiff_t>(i), args.end());

  // Has to come before check_scopes, which reads the action it sets.
  parse_base_options(rest, line.options);
  check_scopes(line, given);
  // Beside --verify, --output-dir only says where the header is; nothing is written.
  bool inspecting = !line.options.dump_pack.empty() || !line.options.verify_pack.empty();
  // Only a translation run is checked, as its file name becomes part of the output path.
  if (!line.options.output_dir.empty() && line.options.action == Action::TRANSLATION_RUN &&
      !inspecting && !stays_inside(line.options.translation_file)) {
    line.errors.push_back(
        "--output-dir needs a translation file named by a relative path without '..', not '" +
        line.options.translation_file + "'");
  }
  // The general message appears only when nothing more exact was found: a stray value left by an
  // unknown option, for example, adds no second complaint.
  if (line.errors.empty() && line.options.action == Action::INVALID_ARGUMENTS) {
    line.errors.push_back("invalid arguments");
    // Past the places where the base reads them, -t and -w are file names.
    size_t first = 0;
    // Steps over one -t and then one -w, in that order. For "-w -t FILE" the first test fails, the
    // second moves to 1, and the -t found from there on counts as misplaced.
    if (first < rest.size() && (rest[first] == "-t" || rest[first] == "--todo")) ++first;
    if (first < rest.size() && (rest[first] == "-w" || rest[first] == "--warning")) ++first;
    bool misplaced = std::any_of(rest.begin() + static_cast<std::ptrdiff_t>(first), rest.end(),
                                 is_untranslated_option);
    // The hint is given only to a command line that used an extension option or "--".
    if (line.has_extension_options && misplaced) {
      line.errors.push_back("-t and -w go before the file argument, -t first");
    }
  }
  return line;
}

// In table order and without the dashes. The views point at string literals, so they outlive the
// vector.
std::vector<std::string_view> extension_option_names() {
  std::vector<std::string_view> names;
  for (const OptionRow& row : OPTION_ROWS) names.push_back(row.name);
  return names;
}

std::string help_all_text() {
  std::string out = HELP_TEXT;
  out += "\n\n";
  for (const OptionRow& row : OPTION_ROWS) {
    std::string left = dashed(row);
    if (row.value == Value::REQUIRED) {
      left += "=";
      left += row.value_help;
    } else {
      left += row.value_help;
    }
    // snprintf cuts a longer row short, its newline included. With an option of up to 32
    // characters, the help may have 220. A longer option is not cut; it pushes its help to the
    // right.
    char line[256];
    std::snprintf(line, sizeof line, " %-32s %s\n", left.c_str(), row.help);
    out += line;
  }
  return out;
}

}  // namespace lexicomp
