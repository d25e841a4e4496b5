/*
 * Reads a PO file in one pass over its lines: a small state machine gathers keywords and their
 * quoted strings into the current entry and files that entry once the next one begins or a blank
 * line or the end closes it. Texts without escapes stay views of the caller's bytes, so those must
 * outlive the result; joined or escaped ones are views of strings the result owns. Reading stops
 * at the first fault. A large file is cut behind blank lines, its parts read side by side and
 * joined with their line numbers moved, or read again whole when a cut may have changed the
 * outcome. The raw pieces kept of each msgstr later lead from a byte of the decoded text back to
 * its line and column.
 */
#include "po/po_reader.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>

#include "base/parallel_thresholds.h"
#include "base/thread_memory.h"
#include "base/worker_pool.h"
#include "po/po_string.h"

namespace lexicomp {
namespace {

// `text` is without its line feed and one carriage return before it; `start` counts from the start
// of the whole file, also when a part of it is read.
struct Line {
  int32_t number = 0;
  size_t start = 0;  // offset in the file
  std::string_view text;
};

// The column, from 1, of byte `offset`, counted in characters: UTF-8 continuation bytes (10xxxxxx)
// add nothing. Behind a two-byte character at the start of a line, offset 2 is column 2.
int32_t column_of(std::string_view line, size_t offset) {
  int32_t column = 1;
  for (size_t i = 0; i < offset && i < line.size(); ++i) {
    column += (static_cast<unsigned char>(line[i]) & 0xC0) != 0x80;
  }
  return column;
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

size_t skip_blanks(std::string_view text, size_t at) {
  while (at < text.size() && is_blank(text[at])) ++at;
  return at;
}

class Reader {
 public:
  // The lines of `bytes[begin, end)`, numbered from 1; a part behind the first has no header.
  Reader(std::string_view bytes, size_t begin, size_t end, bool first)
      : bytes_(bytes), begin_(begin), end_(end), first_(first) {}
  explicit Reader(std::string_view bytes) : Reader(bytes, 0, bytes.size(), true) {}

  // To be called once, since it moves the result out; `lines()` and `pristine()` tell of the part
  // after it.
  PoFile read() {
    // An entry takes about 150 bytes of a file lexicomp wrote.
    file_.entries.reserve((end_ - begin_) / 150);
    file_.pieces.reserve((end_ - begin_) / 150);
    size_t start = begin_;
    while (start < end_ && file_.faults.empty()) {
      const void* found = std::memchr(bytes_.data() + start, '\n', end_ - start);
      size_t end = found == nullptr
                       ? end_
                       : static_cast<size_t>(static_cast<const char*>(found) - bytes_.data());
      std::string_view text = bytes_.substr(start, end - start);
      if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
      line_ = {++lines_, start, text};
      read_line();
      start = end + 1;
    }
    // A part read apart must end where a file read whole would start a new entry.
    pristine_ =
        !started() && !entry_.str.present && !entry_.fuzzy && !entry_.plural && comment_line_ == 0;
    // `pristine_` has to be taken before this, as finishing empties the entry that it looks at.
    if (file_.faults.empty()) finish_entry(true);
    if (file_.faults.empty()) check_charset();
    return std::move(file_);
  }

  int32_t lines() const { return lines_; }
  bool pristine() const { return pristine_; }

 private:
  // The first fault is kept and ends the loop in `read`. Column 0 stands for the whole line.
  void fault(int32_t column, std::string message) {
    if (file_.faults.empty()) file_.faults.push_back({line_.number, column, std::move(message)});
  }

  bool started() const { return entry_.context.present || entry_.id.present; }

  // The entry read so far is complete; at the end of the file it must be.
  void finish_entry(bool at_end) {
    // A msgstr makes an entry complete. The first entry of the file, if it has no msgctxt and an
    // empty msgid, is the header and is kept out of `entries`; a later one like it is an ordinary
    // entry.
    if (entry_.str.present) {
      if (first_ && !file_.has_header && file_.entries.empty() && !entry_.context.present &&
          entry_.id.text.empty()) {
        file_.has_header = true;
        file_.header = std::move(entry_);
      } else {
        file_.entries.push_back(std::move(entry_));
      }
    } else if (at_end && entry_.id.present) {
      // The fault is told at the line of the keyword left open, not at the last line of the file.
      line_.number = entry_.id.line;
      fault(0, "'msgid' without 'msgstr'");
      return;
    } else if (at_end && entry_.context.present) {
      line_.number = entry_.context.line;
      fault(0, "'msgctxt' without 'msgid' and 'msgstr'");
      return;
    } else if (started()) {
      return;
    }
    // This also drops the fuzzy flag, so it does not pass to the next entry. Without the reset of
    // `current_`, a stray string would go on into the emptied entry.
    entry_ = PoEntry();
    current_ = nullptr;
  }

  void read_line() {
    std::string_view text = line_.text;
    size_t first = skip_blanks(text, 0);
    if (first == text.size()) {
      // A blank line ends an entry that has its msgstr. Between msgctxt, msgid and msgstr it
      // leaves the entry open, but the next string then needs a keyword of its own.
      if (entry_.str.present) finish_entry(false);
      current_ = nullptr;
      return;
    }
    if (text[first] == '#') return read_comment(text.substr(first));
    if (text[first] == '"') {
      if (current_ == nullptr) return fault(column_of(text, first), "a string without a keyword");
      return read_string(*current_, first);
    }
    // A word ends at a quote too, so msgid"x" reads as msgid "x".
    size_t word_end = first;
    while (word_end < text.size() && !is_blank(text[word_end]) && text[word_end] != '"') {
      ++word_end;
    }
    std::string_view word = text.substr(first, word_end - first);
    size_t quote = skip_blanks(text, word_end);
    if (quote == text.size() || text[quote] != '"') {
      if (word == "msgctxt" || word == "msgid" || word == "msgid_plural" ||
          word.starts_with("msgstr")) {
        return fault(column_of(text, quote), "'" + std::string(word) + "' needs a quoted string");
      }
      return fault(column_of(text, first), "a line that is no keyword, string or comment");
    }
    // Asked before the field is marked present: this call checks the entry as it was before the
    // keyword, and may first file the entry before it.
    PoField* field = keyword_field(word, first);
    if (field == nullptr) return;
    field->present = true;
    field->line = line_.number;
    current_ = field;
    continued_ = false;
    // `entry_` is one object used for entry after entry, so its fields keep their addresses. If
    // this still pointed at the msgid of the entry before, a new msgid "ab" continued by "cd"
    // would append "cd" to that old text and lose "ab".
    building_ = nullptr;
    read_string(*field, quote);
  }

  // The field that `word` starts, once the entry is in the state that allows it.
  PoField* keyword_field(std::string_view word, size_t at) {
    int32_t column = column_of(line_.text, at);
    if (word == "msgctxt" || word == "msgid") {
      // A new entry needs no blank line before it. The finished one must go first, or the checks
      // below would take its msgid for a duplicate.
      if (entry_.str.present) finish_entry(false);
      if (word == "msgctxt" && started()) {
        fault(column, "'msgctxt' after the entry's 'msgctxt' or 'msgid'");
        return nullptr;
      }
      if (word == "msgid" && entry_.id.present) {
        fault(column, "a second 'msgid' before 'msgstr'");
        return nullptr;
      }
      if (!started()) entry_.line = comment_line_ != 0 ? comment_line_ : line_.number;
      comment_line_ = 0;
      return word == "msgctxt" ? &entry_.context : &entry_.id;
    }
    if (word == "msgid_plural") {
      if (!entry_.id.present || entry_.str.present || entry_.plural) {
        fault(column, "'msgid_plural' not right behind 'msgid'");
        return nullptr;
      }
      // Of the plural the entry keeps this flag; the text goes to `ignored_`, where it is still
      // checked for quoting and escapes.
      entry_.plural = true;
      return &ignored_;
    }
    if (word == "msgstr" || (word.starts_with("msgstr[") && word.back() == ']')) {
      if (!entry_.id.present) {
        fault(column, "'msgstr' before 'msgid'");
        return nullptr;
      }
      bool indexed = word != "msgstr";
      if (indexed != entry_.plural) {
        fault(column, indexed ? "'msgstr[N]' in an entry without 'msgid_plural'"
                              : "'msgstr' in an entry with 'msgid_plural' needs an index");
        return nullptr;
      }
      // The number in the brackets is not looked at: the first msgstr[N] in file order becomes the
      // entry's text, and those behind it go to `ignored_`.
      if (!entry_.str.present) return &entry_.str;
      if (!indexed) {
        fault(column, "a second 'msgstr'");
        return nullptr;
      }
      return &ignored_;
    }
    fault(column, "unknown keyword '" + std::string(word) + "'");
    return nullptr;
  }

  void read_comment(std::string_view comment) {
    // Obsolete entries are skipped whole, the comments above them with them.
    if (comment.starts_with("#~")) {
      // A "#, fuzzy" above an obsolete entry belongs to that entry; left standing, it would mark
      // the next live one.
      if (!started()) {
        entry_.fuzzy = false;
        comment_line_ = 0;
      }
      return;
    }
    // A comment behind a msgstr belongs to the next entry, so the current one is filed before the
    // comment's line and flags are noted.
    if (entry_.str.present) finish_entry(false);
    if (started()) {
      return fault(column_of(line_.text, line_.text.size() - comment.size()),
                   "a comment inside an entry, before its 'msgstr'");
    }
    current_ = nullptr;
    if (comment_line_ == 0) comment_line_ = line_.number;
    if (!comment.starts_with("#,")) return;
    // The flags are split at commas and trimmed: "#, fuzzy, c-format" gives "fuzzy" and
    // "c-format", of which the first counts here.
    std::string_view flags = comment.substr(2);
    while (!flags.empty()) {
      size_t comma = flags.find(',');
      std::string_view flag = flags.substr(0, comma);
      while (!flag.empty() && is_blank(flag.front())) flag.remove_prefix(1);
      while (!flag.empty() && is_blank(flag.back())) flag.remove_suffix(1);
      if (flag == "fuzzy") entry_.fuzzy = true;
      if (comma == std::string_view::npos) break;
      flags.remove_prefix(comma + 1);
    }
  }

  // The quoted string at `quote` of this line, onto `field`.
  void read_string(PoField& field, size_t quote) {
    std::string_view text = line_.text;
    size_t i = quote + 1;
    // The closing quote is the first one behind an even number of backslashes.
    for (;;) {
      const void* found = std::memchr(text.data() + i, '"', text.size() - i);
      if (found == nullptr) {
        i = text.size();
        break;
      }
      i = static_cast<size_t>(static_cast<const char*>(found) - text.data());
      // In "a\"" the quote behind one backslash is text and the search goes on; in "a\\" the two
      // backslashes are an escaped one, and the quote closes.
      size_t backslashes = 0;
      while (i - backslashes > quote + 1 && text[i - backslashes - 1] == '\\') ++backslashes;
      if (backslashes % 2 == 0) break;
      ++i;
    }
    if (i >= text.size()) return fault(column_of(text, quote), "unterminated string");
    size_t after = skip_blanks(text, i + 1);
    if (after != text.size()) {
      return fault(column_of(text, after), "text after the closing quote");
    }
    std::string_view body = text.substr(quote + 1, i - quote - 1);
    const bool first = !continued_;
    continued_ = true;
    // A field of one string without escapes needs no copy. If "c\n" follows a plain "ab", the code
    // below starts a decoded text with "ab" and appends to it.
    if (first && body.find('\\') == std::string_view::npos) {
      field.text = body;
    } else {
      // Decoded into text of the file's own, which the field's later strings extend.
      if (first || building_ != &field) {
        file_.decoded.emplace_back(first ? std::string_view() : field.text);
        building_ = &field;
      }
      std::string& decoded = file_.decoded.back();
      UnescapeFault bad;
      if (!append_po_unescaped(decoded, body, bad)) {
        return fault(column_of(text, quote + 1 + bad.offset), bad.message);
      }
      // Taken anew after each append, which may have moved the string's bytes.
      field.text = decoded;
    }
    // Pieces are kept for the msgstr alone, the field whose places `po_position` looks up. They
    // are pushed one behind another, so the first index and a count name them all.
    if (&field == &entry_.str) {
      if (field.piece_count == 0) field.first_piece = static_cast<uint32_t>(file_.pieces.size());
      ++field.piece_count;
      file_.pieces.push_back({line_.number, line_.start + quote + 1, body.size()});
    }
  }

  // A file without a header, or a header without a charset, is accepted and read as UTF-8.
  void check_charset() {
    if (!file_.has_header) return;
    std::string_view fields = file_.header.str.text;
    size_t at = fields.find("charset=");
    if (at == std::string::npos) return;
    at += 8;
    size_t end = at;
    while (end < fields.size() && fields[end] != '\n' && fields[end] != ';' &&
           !is_blank(fields[end])) {
      ++end;
    }
    std::string charset(fields.substr(at, end - at));
    std::string lower = charset;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; });
    if (lower == "utf-8" || lower == "utf8") return;
    line_.number = file_.header.str.line;
    fault(0, "charset '" + charset + "' is not read here: lexicomp reads PO files in UTF-8");
  }

  // The whole file even when a part is read, so that offsets in pieces hold for the whole.
  std::string_view bytes_;
  size_t begin_;
  size_t end_;
  bool first_;
  int32_t lines_ = 0;
  bool pristine_ = false;
  PoFile file_;
  PoEntry entry_;
  PoField* current_ = nullptr;   // the field a string on a line of its own continues
  PoField ignored_;              // msgid_plural and the msgstr[N] behind the first
  bool continued_ = false;       // the current field has a string already
  PoField* building_ = nullptr;  // the field whose text is the last of file_.decoded
  int32_t comment_line_ = 0;     // the first comment line above the entry
  Line line_;
};

// Where the part that starts near `at` starts: behind the first empty line from there, or at
// the end.
size_t part_start(std::string_view bytes, size_t at) {
  // From 0 in "a\n\nb" the pair is found at 1 and the part starts at 3, at "b". A file with "\r\n"
  // line ends throughout has no such pair and is read in one piece.
  size_t found = bytes.find("\n\n", at);
  return found == std::string_view::npos ? bytes.size() : found + 2;
}

void shift(PoField& field, int32_t lines, uint32_t pieces) {
  if (field.present) field.line += lines;
  if (field.piece_count != 0) field.first_piece += pieces;
}

}  // namespace

PoFile read_po(std::string_view bytes) { return Reader(bytes).read(); }

PoFile read_po(std::string_view bytes, WorkerPool* workers, int32_t threads) {
  const size_t most =
      std::min(static_cast<size_t>(std::max(threads, 1)), 1 + bytes.size() / PO_BYTES_PER_PART);
  std::vector<size_t> starts{0};
  for (size_t k = 1; k < most; ++k) {
    // The search starts no earlier than the last start, and a find lies at least two bytes behind
    // it, so the starts ascend and no part is empty.
    size_t start = part_start(bytes, std::max(starts.back(), bytes.size() * k / most));
    if (start >= bytes.size()) break;
    starts.push_back(start);
  }
  if (starts.size() == 1) return read_po(bytes);
  starts.push_back(bytes.size());
  const size_t parts = starts.size() - 1;
  std::vector<std::unique_ptr<Reader>> readers;
  for (size_t k = 0; k < parts; ++k) {
    readers.push_back(std::make_unique<Reader>(bytes, starts[k], starts[k + 1], k == 0));
  }
  std::vector<PoFile> files(parts);
  rethrow_first_failure(
      run_parts(workers, parts, [&](size_t k) { files[k] = readers[k]->read(); }));
  // A fault is found and told as a whole file's reading would, and so is an entry that a part's
  // start cut, and a header that the first part did not hold.
  bool whole = files[0].has_header || !files[0].entries.empty();
  // The last part need not be pristine: its end is the end of the file, where an open entry is
  // judged as in a whole reading.
  for (size_t k = 0; k < parts; ++k) {
    whole = whole && files[k].faults.empty() && (k + 1 == parts || readers[k]->pristine());
  }
  if (!whole) return read_po(bytes);
  // Each part's entries and pieces go straight to their place in the whole, on the parts'
  // threads: appended one by one, 60,000 entries took 15 to 20 ms, three times their reading.
  std::vector<size_t> entry_at{0}, piece_at{0};
  std::vector<int32_t> line_at{0};
  // Running totals: parts of 3, 2 and 4 entries give 0, 3, 5 and 9, where each part begins and,
  // last, the size of the whole.
  for (size_t k = 0; k < parts; ++k) {
    entry_at.push_back(entry_at.back() + files[k].entries.size());
    piece_at.push_back(piece_at.back() + files[k].pieces.size());
    line_at.push_back(line_at.back() + readers[k]->lines());
  }
  PoFile file = std::move(files[0]);
  // Reserved in full first, so that the resize below fills the very memory the huge page hints
  // were given for.
  file.entries.reserve(entry_at.back());
  file.pieces.reserve(piece_at.back());
  prefer_huge_pages(file.entries.data(), entry_at.back() * sizeof(PoEntry));
  prefer_huge_pages(file.pieces.data(), piece_at.back() * sizeof(PoPiece));
  file.entries.resize(entry_at.back());
  file.pieces.resize(piece_at.back());
  // The first part is in place already. Each other part writes to a range of its own, so the
  // threads need no lock.
  run_parts_or_throw(workers, parts - 1, [&](size_t i) {
    const size_t k = i + 1;
    const int32_t lines = line_at[k];
    const auto pieces = static_cast<uint32_t>(piece_at[k]);
    PoEntry* entry = &file.entries[entry_at[k]];
    for (const PoEntry& part_entry : files[k].entries) {
      *entry = part_entry;
      entry->line += lines;
      shift(entry->context, lines, pieces);
      shift(entry->id, lines, pieces);
      shift(entry->str, lines, pieces);
      ++entry;
    }
    PoPiece* piece = &file.pieces[piece_at[k]];
    for (const PoPiece& part_piece : files[k].pieces) {
      *piece = part_piece;
      // `start` needs no shift: it was counted from the start of the file.
      piece->line += lines;
      ++piece;
    }
  });
  // Entries copied above may view these decoded strings, so the result takes them over; the first
  // part's came with its move.
  for (size_t k = 1; k < parts; ++k) file.part_texts.push_back(std::move(files[k].decoded));
  return file;
}

// Decodes the msgstr's pieces again, character by character, until the decoded length passes
// `offset`. For msgstr "a\tb" and offset 2, "a" gives 1 byte, "\t" the second and "b" the third,
// so the place is that of "b", column 12. `bytes` must be those that `file` was read from.
PoFault po_position(std::string_view bytes, const PoFile& file, const PoField& field,
                    size_t offset) {
  size_t decoded = 0;
  for (uint32_t k = 0; k < field.piece_count; ++k) {
    const PoPiece& piece = file.pieces[field.first_piece + k];
    std::string_view body = bytes.substr(piece.start, piece.size);
    for (size_t i = 0; i < body.size();) {
      size_t step = body[i] == '\\' ? 2 : 1;
      // Takes a UTF-8 character whole, so an offset inside it leads to its first byte.
      while (step == 1 && i + step < body.size() &&
             (static_cast<unsigned char>(body[i + step]) & 0xC0) == 0x80) {
        ++step;
      }
      std::string out;
      UnescapeFault ignored;
      // One character of the body, whole: an escape and its digits, or one byte.
      size_t end = i + step;
      if (step == 2 && end <= body.size()) {
        char kind = body[i + 1];
        // The longest escape, backslash included: \x41 and \101 take 4 bytes, \n takes 2.
        size_t most = kind == 'x' ? 4 : kind >= '0' && kind <= '7' ? 4 : 2;
        auto digit = [&](char c) {
          return kind == 'x' ? std::isxdigit(static_cast<unsigned char>(c)) != 0
                             : c >= '0' && c <= '7';
        };
        while (end < body.size() && end < i + most &&
               (kind == 'x' || (kind >= '0' && kind <= '7')) && digit(body[end])) {
          ++end;
        }
      }
      end = std::min(end, body.size());
      append_po_unescaped(out, body.substr(i, end - i), ignored);
      if (decoded + out.size() > offset) {
        // The byte before a piece is its opening quote, so this search finds the line feed that
        // ends the line above.
        size_t line_start = bytes.rfind('\n', piece.start - 1);
        line_start = line_start == std::string_view::npos ? 0 : line_start + 1;
        std::string_view line = bytes.substr(line_start, piece.start + i - line_start);
        return {piece.line, column_of(line, line.size()), ""};
      }
      decoded += out.size();
      i = end;
    }
  }
  // An offset at or behind the end of the text has no character: the answer is the last piece's
  // line, or the field's own without pieces, with column 0.
  if (field.piece_count == 0) return {field.line, 0, ""};
  return {file.pieces[field.first_piece + field.piece_count - 1].line, 0, ""};
}

}  // namespace lexicomp
