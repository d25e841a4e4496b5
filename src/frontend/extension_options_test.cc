/*
 * Checks the command line from raw arguments to what a run would act on, plus the percentage
 * parser and the --help-all text. Accepted command lines are compared field by field, refused ones
 * by the exact text of their errors, which joined() turns into one string. Percentages go through
 * their parser directly, including the malformed ones that give -1. The help text is cut into
 * lines and matched one to one against extension_option_names(), so the printed rows and the
 * reported names must agree in number and order.
 */
#include "frontend/extension_options.h"

#include <gtest/gtest.h>

namespace lexicomp {
namespace {

// Ends each error with a newline instead of putting separators between them, so one error, two
// errors and an error broken in two all compare differently. No errors give "", which is what the
// accepted command lines are compared with.
std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += line + "\n";
  return out;
}

TEST(ParseCommandLine, ValidOptionsAndWhereTheRestGoes) {
  // Both ways to give a required value appear here: --jobs and --diagnostics take the next
  // argument, the others use '='. Once the options and their values are taken out, only -t is left
  // for the base command line, and without a file argument the action is MASTER_RUN.
  CommandLine line = parse_command_line(
      {"-t", "--jobs", "4", "--all", "--stats=json", "--min-complete=99.5", "--fail-on=warning",
       "--lint", "--diagnostics", "github", "--path-prefix=game/", "--check"});
  // An ASSERT, because the options mean nothing once there are errors; its failure message shows
  // the error text itself.
  ASSERT_EQ("", joined(line.errors));
  EXPECT_EQ(Action::MASTER_RUN, line.options.action);
  EXPECT_EQ(UNTRANSLATED_TODO, line.options.untranslated_mode);
  // A reference into `line`, which is assigned again below: from then on `ext` would show the
  // later command line's options.
  const Options& ext = line.options;
  EXPECT_TRUE(ext.all);
  EXPECT_EQ(4, ext.jobs);
  EXPECT_EQ(StatsFormat::JSON, ext.stats);
  // Kept in hundredths of a percent, so 99.5 is 9950 and no floating point comparison is needed.
  EXPECT_EQ(9950, ext.min_complete);
  EXPECT_TRUE(ext.fail_on_warning);
  EXPECT_TRUE(ext.lint);
  EXPECT_TRUE(ext.check);
  EXPECT_EQ(DiagnosticFormat::GITHUB, ext.diagnostics);
  EXPECT_EQ("game/", ext.path_prefix);

  // The last of two counts; an optional value needs '=', so "json" is the file.
  line = parse_command_line({"--stats=json", "--stats", "json"});
  ASSERT_EQ("", joined(line.errors));
  // The second --stats has no value and so means text, which replaces the json given before it.
  EXPECT_EQ(StatsFormat::TEXT, line.options.stats);
  EXPECT_EQ(Action::TRANSLATION_RUN, line.options.action);
  EXPECT_EQ("json", line.options.translation_file);

  // After a lone "--" everything is the base command line's, even what starts with "--".
  line = parse_command_line({"-t", "--", "--odd.txt"});
  // The -t before the "--" still reaches the base command line, and "--odd.txt" is taken as a file
  // name where it would otherwise be an unknown option.
  ASSERT_EQ("", joined(line.errors));
  EXPECT_EQ(Action::TRANSLATION_RUN, line.options.action);
  EXPECT_EQ("--odd.txt", line.options.translation_file);
  EXPECT_EQ(UNTRANSLATED_TODO, line.options.untranslated_mode);

  // The actions that read a pack take the file argument; --verify also -t/-w, and both print
  // their diagnostics in any form.
  line = parse_command_line({"-w", "--verify", "lang/de.lng", "--diagnostics=json",
                             "--path-prefix=game/", "--output-dir=/abs/out", "/abs/de.txt"});
  // --verify takes "lang/de.lng" as its value, which leaves one plain argument as the translation
  // file. That file is an absolute path, which --output-dir refuses in the error table below but
  // accepts here, together with --verify.
  ASSERT_EQ("", joined(line.errors));
  EXPECT_EQ("lang/de.lng", line.options.verify_pack);
  // Verifying does not change the action: the request shows in verify_pack, beside an ordinary
  // translation run.
  EXPECT_EQ(Action::TRANSLATION_RUN, line.options.action);
  EXPECT_EQ("/abs/de.txt", line.options.translation_file);
  EXPECT_EQ(UNTRANSLATED_WARNING, line.options.untranslated_mode);
  line = parse_command_line({"--dump=lang/de.lng", "--diagnostics=github", "lang/de.txt"});
  ASSERT_EQ("", joined(line.errors));
  EXPECT_EQ("lang/de.lng", line.options.dump_pack);
  EXPECT_EQ("lang/de.txt", line.options.translation_file);

  // -v and -h keep their precedence over any run the options describe.
  EXPECT_EQ(Action::PRINT_VERSION, parse_command_line({"--all", "-v"}).options.action);
  EXPECT_EQ(Action::PRINT_HELP, parse_command_line({"--check", "-h", "x"}).options.action);
}

TEST(ParseCommandLine, EveryArgumentErrorIsOneLine) {
  // Each row holds the complete expected output, so an extra error fails it as much as a missing
  // one, and the order of two errors counts. Where several complaints are possible the row fixes
  // which is made: --dump=a with --jobs=2 reports just the missing --all. A required value is
  // taken even when it starts with a dash, so "--jobs", "-4" is a bad number and not a stray -4.
  const struct {
    std::vector<std::string> args;
    const char* errors;
  } cases[] = {
      {{"--frob"}, "unknown option '--frob'\n"},
      {{"--frob=1"}, "unknown option '--frob'\n"},
      {{"--al"}, "unknown option '--al'\n"},  // never abbreviated
      {{"--all", "--jobs"}, "--jobs needs a value\n"},
      {{"--all", "--jobs=0"}, "--jobs needs a number from 1 to 1024, not '0'\n"},
      {{"--all", "--jobs=1025"}, "--jobs needs a number from 1 to 1024, not '1025'\n"},
      {{"--all", "--jobs", "-4"}, "--jobs needs a number from 1 to 1024, not '-4'\n"},
      {{"--all", "--jobs=4x"}, "--jobs needs a number from 1 to 1024, not '4x'\n"},
      {{"--jobs=4"}, "--jobs needs --all\n"},
      {{"--jobs=4", "-v"}, "--jobs needs --all\n"},  // errors come before -v
      {{"--all", "lang/de.txt"}, "--all cannot be used with a file argument\n"},
      {{"--check=yes"}, "--check takes no value\n"},
      {{"--stats="}, "--stats needs a value, not an empty one\n"},
      {{"--stats=xml"}, "--stats needs text or json, not 'xml'\n"},
      {{"--min-complete=80"}, "--min-complete needs a translation file or --all\n"},
      {{"--fail-on=never", "x"}, "--fail-on needs error or warning, not 'never'\n"},
      {{"--diagnostics=xml"}, "--diagnostics needs text, json or github, not 'xml'\n"},
      {{"--path-prefix=a/"}, "--path-prefix needs --diagnostics=json or --diagnostics=github\n"},
      {{"--path-prefix=a/", "--diagnostics=text"},
       "--path-prefix needs --diagnostics=json or --diagnostics=github\n"},
      {{"--help-all", "x"}, "--help-all cannot be used with a file argument\n"},
      {{"--help-all", "--check"}, "--check cannot be used with --help-all\n"},
      {{"--help-all=1"}, "--help-all takes no value\n"},
      {{"-t", "--help-all", "x"}, "--help-all cannot be used with a file argument\n"},
      {{"--dump"}, "--dump needs a value\n"},
      {{"--verify="}, "--verify needs a value, not an empty one\n"},
      {{"--dump=a", "--verify=b"}, "--dump cannot be used with --verify\n"},
      {{"--verify=a", "--all"}, "--all cannot be used with --verify\n"},
      {{"--dump=a", "--check", "--stats"},
       "--check cannot be used with --dump\n--stats cannot be used with --dump\n"},
      {{"--dump=a", "--output-dir=out"}, "--output-dir cannot be used with --dump\n"},
      {{"--dump=a", "--jobs=2"}, "--jobs needs --all\n"},
      {{"-t", "--dump=a", "lang/de.txt"}, "--dump cannot be used with -t or -w\n"},
      {{"-w", "--dump=a"}, "--dump cannot be used with -t or -w\n"},
      {{"--verify=a", "--path-prefix=p"},
       "--path-prefix needs --diagnostics=json or --diagnostics=github\n"},
      {{"--verify=a", "x", "y"}, "invalid arguments\n"},
      {{"--skip-below=50"}, "--skip-below needs a translation file or --all\n"},
      {{"--skip-below=5%", "x"},
       "--skip-below needs a percentage from 0 to 100 with at most two decimals, not '5%'\n"},
      {{"--output-dir"}, "--output-dir needs a value\n"},
      {{"--output-dir=out", "/abs/de.txt"},
       "--output-dir needs a translation file named by a relative path without '..', not "
       "'/abs/de.txt'\n"},
      {{"--output-dir=out", "lang/../../de.txt"},
       "--output-dir needs a translation file named by a relative path without '..', not "
       "'lang/../../de.txt'\n"},
      {{"--frob", "--all", "x"},
       "unknown option '--frob'\n--all cannot be used with a file argument\n"},
      // The base error stays as it is; with an option present, a hint follows.
      {{"a", "b"}, "invalid arguments\n"},
      {{"lang/de.txt", "-w"}, "invalid arguments\n"},
      {{"--check", "lang/de.txt", "-w"},
       "invalid arguments\n-t and -w go before the file argument, -t first\n"},
      {{"--check", "-w", "-t", "lang/de.txt"},
       "invalid arguments\n-t and -w go before the file argument, -t first\n"},
      {{"--check", "a", "b"}, "invalid arguments\n"},
      // The language server is an action alone; --watch needs a translation run.
      {{"--lsp", "lang/de.txt"}, "--lsp cannot be used with a file argument\n"},
      {{"--lsp", "--check"}, "--check cannot be used with --lsp\n"},
      {{"--lsp", "--all"}, "--all cannot be used with --lsp\n"},
      {{"--lsp", "--to-latin1", "x"},
       "--lsp cannot be used with --to-latin1\n--lsp cannot be used with a file argument\n"},
      {{"--lsp=1"}, "--lsp takes no value\n"},
      {{"--watch"}, "--watch needs a translation file or --all\n"},
      {{"--watch", "--lsp"}, "--watch cannot be used with --lsp\n"},
      {{"--watch", "--dump=a", "x"}, "--watch cannot be used with --dump\n"},
  };
  for (const auto& c : cases) {
    std::string shown;
    // The rows have no names, so the arguments themselves identify a failing one.
    for (const std::string& arg : c.args) shown += arg + " ";
    SCOPED_TRACE(shown);
    EXPECT_EQ(c.errors, joined(parse_command_line(c.args).errors));
  }
}

TEST(ParsePercentage, DecimalWithAtMostTwoDecimalsUpTo100) {
  const struct {
    const char* text;
    // Valid results run from 0 to 10000, so -1 cannot be mistaken for one. A single decimal counts
    // as tenths: "99.5" is 99 * 100 + 50 = 9950, while "99.75" is 9975. A point needs digits on
    // both sides, and "100.01" would be 10001, just past the limit.
    int32_t hundredths;
  } cases[] = {
      {"80", 8000},     {"99.5", 9950}, {"99.75", 9975}, {"0", 0},     {"100", 10000},
      {"100.0", 10000}, {"007", 700},   {"80%", -1},     {"1e1", -1},  {"80.", -1},
      {".5", -1},       {"99.123", -1}, {"100.01", -1},  {"101", -1},  {"", -1},
      {"-1", -1},       {"8,5", -1},    {" 80", -1},     {"1000", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.hundredths, parse_percentage(c.text));
  }
}

// The man page and the completion are checked against the options --help-all lists (the
// packaging test ManPageAndCompletion); this checks that it lists every option: one line
// each, in their order, so a row left out, doubled, or a help text broken across lines or
// cut short shows here.
TEST(HelpAllText, HelpThenOneLinePerOption) {
  std::string text = help_all_text();
  // The first newline ends the last line of HELP_TEXT, the second makes the blank line.
  const std::string head = std::string(HELP_TEXT) + "\n\n";
  // rfind with position 0 can match only at the very start, so this is a prefix test. It must stop
  // the test on failure, as the loop below starts at head.size().
  ASSERT_EQ(0u, text.rfind(head, 0));
  EXPECT_EQ('\n', text.back());
  std::vector<std::string> lines;
  for (size_t start = head.size(); start < text.size();) {
    size_t end = text.find('\n', start);
    // Without this, end + 1 would wrap round to 0 for a last line with no newline, and the loop
    // would start over from the top.
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  const std::vector<std::string_view> names = extension_option_names();
  ASSERT_FALSE(names.empty());
  // Equal sizes make lines[i] valid in the loop below. A blank or broken line counts as a line of
  // its own and fails here, with the whole text shown.
  ASSERT_EQ(names.size(), lines.size()) << text;
  for (size_t i = 0; i < names.size(); ++i) {
    SCOPED_TRACE(lines[i]);
    // The name, then its value ("=N", "[=text|json]") or the blank before the help.
    std::string dashed = " --" + std::string(names[i]);
    // Once the prefix matches, dashed.size() is at most the line's length, where a std::string
    // still reads as '\0'; a row that ends right after its name therefore fails the next check
    // instead of reading out of bounds.
    ASSERT_EQ(0u, lines[i].rfind(dashed, 0));
    EXPECT_NE(std::string::npos, std::string_view("=[ ").find(lines[i][dashed.size()]));
  }
  // How each value is shown is printed behaviour, pinned here.
  for (const char* shown :
       {"--all ", "--jobs=N ", "--check ", "--stats[=text|json] ", "--min-complete=P ",
        "--fail-on=error|warning ", "--lint ", "--diagnostics=text|json|github ",
        "--path-prefix=P ", "--skip-below=P ", "--output-dir=DIR ", "--report=FILE ",
        "--pseudo=FILE ", "--dump=PACK ", "--verify=PACK ", "--help-all "}) {
    // The newline and blank in front tie the match to the start of a row, and the blank ending
    // each entry ties it to the end of the value form, so "--jobs=N " would not match a row
    // showing "--jobs=NUM".
    EXPECT_NE(std::string::npos, text.find(std::string("\n ") + shown)) << shown;
  }
}

}  // namespace
}  // namespace lexicomp
