/*
 * Turns the text of git blame's porcelain format into one record per line of the blamed file. The
 * outer loop takes a header with a hash and line numbers, the inner loop the fields behind it,
 * until a line that starts with a tab, the file's own text, closes the record. Details are kept by
 * hash, since a later record of the same commit can bring just its header. On broken input the
 * result is emptied and the error names the output line at fault.
 */
#include <charconv>
#include <unordered_map>

#include "history/git_history.h"

namespace lexicomp {

namespace {

bool is_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

// A whole decimal number, as git writes it.
bool read_number(std::string_view text, int64_t& number) {
  if (text.empty()) return false;
  const char* end = text.data() + text.size();
  auto [stop, fault] = std::from_chars(text.data(), end, number);
  // The number must reach the very end, so "12x" fails, and so does one too large for 64 bits.
  return fault == std::errc() && stop == end;
}

// "<hash> <original line> <final line>[ <lines in group>]": the hash (40 hex digits, or 64 in
// a SHA-256 repository) and the final line; false for anything else.
bool read_line_header(std::string_view line, std::string_view& hash, int64_t& final_line) {
  size_t length = 0;
  while (length < line.size() && is_hex(line[length])) ++length;
  if ((length != 40 && length != 64) || length == line.size() || line[length] != ' ') {
    return false;
  }
  hash = line.substr(0, length);
  std::string_view rest = line.substr(length + 1);
  int64_t numbers[3];
  int count = 0;
  while (count < 3) {
    size_t blank = rest.find(' ');
    // For the last number `blank` is npos and substr takes all the rest. Two blanks in a row, or
    // one at the end, leave an empty number, which fails.
    if (!read_number(rest.substr(0, blank), numbers[count]) || numbers[count] < 1) return false;
    ++count;
    if (blank == std::string_view::npos) break;
    rest = rest.substr(blank + 1);
    // A blank behind the third number means a fourth one or a trailing blank.
    if (count == 3) return false;
  }
  if (count < 2) return false;
  final_line = numbers[1];
  return true;
}

struct CommitDetails {
  bool has_time = false;
  int64_t time = 0;
  std::string tz;
};

}  // namespace

bool parse_blame_porcelain(std::string_view porcelain, std::vector<BlameLine>& lines,
                           std::string& error) {
  lines.clear();
  // git gives a commit's details only where the commit first appears.
  std::unordered_map<std::string, CommitDetails> commits;
  size_t pos = 0;
  size_t output_line = 0;
  auto fail_at = [&](size_t at, const std::string& what) {
    error = "unreadable git blame output at its line " + std::to_string(at) + ": " + what;
    lines.clear();
    return false;
  };
  auto fail = [&](const std::string& what) { return fail_at(output_line, what); };
  // The next line without its '\n'; false when the output ends before one.
  auto next_line = [&](std::string_view& line) {
    ++output_line;
    size_t end = porcelain.find('\n', pos);
    if (end == std::string_view::npos) return false;
    line = porcelain.substr(pos, end - pos);
    pos = end + 1;
    return true;
  };

  std::string_view last_hash;
  CommitDetails* details = nullptr;
  while (pos < porcelain.size()) {
    std::string_view header;
    if (!next_line(header)) return fail("the output ends inside a line");
    size_t header_line = output_line;
    std::string_view hash;
    int64_t final_line = 0;
    if (!read_line_header(header, hash, final_line)) {
      return fail("no commit and line numbers where a line's history begins");
    }
    if (hash != last_hash || details == nullptr) {
      // Elements of an unordered_map stay in place when it grows, so the pointer holds until
      // another hash is met.
      details = &commits[std::string(hash)];
      last_hash = hash;
    }
    for (;;) {
      // The missing line would be the next one, hence the + 1.
      if (pos == porcelain.size())
        return fail_at(output_line + 1, "the output ends before the line's text");
      std::string_view field;
      // Looked at before next_line moves `pos` past the tab.
      bool is_text = porcelain[pos] == '\t';
      if (!next_line(field)) return fail("the output ends inside a line");
      if (is_text) break;
      std::string_view ignored_hash;
      int64_t ignored_line;
      if (read_line_header(field, ignored_hash, ignored_line)) {
        return fail("a line's history without its text");
      }
      if (field.starts_with("author-time ")) {
        if (!read_number(field.substr(12), details->time)) {
          return fail("an author-time that is not a number");
        }
        details->has_time = true;
      } else if (field.starts_with("author-tz ")) {
        details->tz = field.substr(10);
      }
    }
    // With two lines stored, 3 is due: a gap, a repeat or a swap would give a line the history of
    // another.
    if (final_line != static_cast<int64_t>(lines.size()) + 1) {
      return fail_at(header_line, "line " + std::to_string(final_line) + " where line " +
                                      std::to_string(lines.size() + 1) + " was due");
    }
    BlameLine line;
    // git writes a hash of zeros for a line not committed yet; its `commit` stays empty, and a
    // missing time is no error.
    line.committed = hash.find_first_not_of('0') != std::string_view::npos;
    if (line.committed) {
      if (!details->has_time)
        return fail_at(header_line, "no author-time for commit " + std::string(hash));
      line.commit = hash;
    }
    line.author_time = details->time;
    line.author_tz = details->tz;
    lines.push_back(std::move(line));
  }
  return true;
}

}  // namespace lexicomp
