#include "po/po_import.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/count_of.h"
#include "base/file_bytes.h"
#include "base/game_charset.h"
#include "base/in_place_file.h"
#include "base/output_file.h"
#include "base/parallel_thresholds.h"
#include "base/worker_pool.h"
#include "output/version_hash.h"
#include "po/master_line_order.h"
#include "po/po_reader.h"
#include "source/language_reader.h"
#include "source/line_records.h"

namespace lexicomp {
namespace {

// A line of a language file: its bytes with the line feed, and where the reader's text of a
// definition stands in it (behind the first ':', to the end of the content less trailing
// blanks and carriage returns).
struct FileLine {
  std::string_view bytes;
  size_t text_start = std::string_view::npos;
  size_t text_end = 0;
};

std::vector<FileLine> split_lines(std::string_view bytes) {
  std::vector<FileLine> lines;
  while (!bytes.empty()) {
    size_t end = bytes.find('\n');
    FileLine line;
    line.bytes = bytes.substr(0, end == std::string_view::npos ? end : end + 1);
    std::string_view content = line_content(line.bytes);
    size_t colon = content.find(':');
    if (colon != std::string_view::npos) {
      line.text_start = colon + 1;
      line.text_end = content.size();
    }
    lines.push_back(line);
    bytes.remove_prefix(line.bytes.size());
  }
  return lines;
}

bool is_pragma(std::string_view line) {
  return line.size() > 1 && line[0] == '#' && line[1] == '#' && (line.size() < 3 || line[2] != '#');
}

// What the file says now of each name: the line the run took it from, and its text there.
struct Present {
  int32_t line = 0;
  const char* text = nullptr;
};

// The file's lines by master id, and its case lines ("NAME.case") by name, from a run that has
// read it (and kept its rejected lines); its texts stay that run's.
class PresentLines {
 public:
  explicit PresentLines(const Run& run) : main_(SLOT_COUNT) {
    const LanguageProperties& lang = run.lang;
    for_each_string(run.master->table, [&](uint32_t id, const StringEntry& entry) {
      const TranslatedString& own = run.translation.strings[id];
      if (own.text != nullptr) main_[id] = {own.line, own.text};
      for (const CaseVariant& variant : own.cases) {
        const char* field = lang.case_names[variant.case_index - 1];
        std::string name(entry.name, name_size(entry));
        name += '.';
        name.append(field, strnlen(field, sizeof lang.case_names[0]));
        cases_.emplace(game_text_as_utf8(name), Present{variant.line, variant.text});
      }
    });
    for (const RejectedLine& line : run.translation.rejected_lines) {
      size_t dot = line.name.find('.');
      if (dot != std::string::npos) {
        cases_.emplace(game_text_as_utf8(line.name), Present{line.line, line.text.c_str()});
        continue;
      }
      const StringEntry* entry = find_string(run.master->table, line.name.c_str());
      if (entry != nullptr && main_[entry->id].text == nullptr) {
        main_[entry->id] = {line.line, line.text.c_str()};
      }
    }
  }

  // The name's line, or null; `context` is "NAME" or "NAME.case" of master string `entry`, in
  // UTF-8.
  const Present* find(const StringEntry& entry, std::string_view context, bool is_case) const {
    if (!is_case) return main_[entry.id].text != nullptr ? &main_[entry.id] : nullptr;
    auto found = cases_.find(std::string(context));
    return found != cases_.end() ? &found->second : nullptr;
  }
  const Present* find_main(uint32_t id) const {
    return main_[id].text != nullptr ? &main_[id] : nullptr;
  }

 private:
  std::vector<Present> main_;
  std::unordered_map<std::string, Present> cases_;
};

// Whether the UTF-8 `text` is what the game's bytes `game` show as.
bool shows_as(std::string_view text, const char* game) {
  size_t at = 0;
  char escape[5];
  for (const char* p = game; *p != '\0'; ++p) {
    const auto byte = static_cast<unsigned char>(*p);
    if (byte >= 0x20 && byte < 0x7F) {
      if (at == text.size() || text[at] != *p) return false;
      ++at;
      continue;
    }
    std::string_view shown = game_character(byte);
    if (shown.empty()) {
      std::snprintf(escape, sizeof escape, "\\x%02X", byte);
      shown = escape;
    }
    if (text.substr(at, shown.size()) != shown) return false;
    at += shown.size();
  }
  return at == text.size();
}

// One text to take into the file.
struct Change {
  std::string_view name;  // of its master string, as the master file has it
  std::string text;       // in the game's set
  int32_t line = 0;       // the file's line it replaces; 0: a new line
  int32_t po_line = 0;
  uint32_t id = 0;  // of its master string
};

// A message of an entry, said once every entry is taken, in the order of the entries.
struct Said {
  size_t entry = 0;
  bool error = false;
  int32_t line = 0;
  int32_t column = 0;  // 0 for the whole line
  std::string message;
};

// What a run of entries gives.
struct Taken {
  std::vector<Said> said;
  std::vector<Change> changes;
};

class Import {
 public:
  Import(const Options& options, const Master& master, Diagnostics& diag)
      : master_(master), diag_(diag) {
    checking_ = options;
    // Every fault of every text at once, and only the check itself.
    checking_.keep_going = true;
    checking_.lint = false;
    checking_.diagnostics = DiagnosticFormat::TEXT;
    checking_.path_prefix.clear();
  }

  // The file's new bytes, or false after the errors that keep it as it is.
  bool run(const std::string& file, std::string_view bytes, const std::string& po_path,
           std::string_view po_bytes, const PoFile& po, WorkerPool& workers, std::string& result) {
    file_ = file;
    po_path_ = po_path;
    po_bytes_ = po_bytes;
    workers_ = &workers;
    current_ = std::make_unique<Run>(master_, checking_);
    current_->workers = &workers;
    current_->threads = checking_.jobs;
    current_->translation.keep_rejected = true;
    // The file's own messages are not the import's.
    current_->diag.capture = &unprinted_;
    read_language_text(*current_, file, bytes, false);
    present_ = std::make_unique<PresentLines>(*current_);

    po_ = &po;
    for (const PoFault& fault : po.faults) po_error(fault.line, fault.column, fault.message);
    if (!po.faults.empty()) return false;
    std::vector<Change> changes = take_entries(po);
    if (diag_.error_count != 0) return false;
    if (changes.empty()) {
      result = bytes;
      return true;
    }
    result = rewrite(bytes, changes);
    check_imported(result);
    return diag_.error_count == 0;
  }

 private:
  void po_error(int32_t line, int32_t column, const std::string& message) {
    ScopedLocation at(diag_, po_path_, line);
    error_here(column, message);
  }

  void error_here(int32_t column, const std::string& message) {
    if (column > 0) {
      diag_.report_error("column %d: %s", static_cast<int>(column), message.c_str());
    } else {
      diag_.report_error("%s", message.c_str());
    }
  }

  // With the location in the PO file already: one message of many, at its line. A location
  // made for each of the 5,000 warnings of an import copied the file name twice for each.
  void say(const Said& said) {
    diag_.current_line = said.line;
    if (said.error) {
      error_here(said.column, said.message);
    } else {
      diag_.report_warning("%s", said.message.c_str());
    }
  }

  // The error at the place in the PO file that byte `offset` of the msgstr came from.
  Said text_error(size_t entry, const PoField& field, size_t offset, std::string message) const {
    PoFault place = po_position(po_bytes_, *po_, field, offset);
    return {entry, true, place.line, place.column, std::move(message)};
  }

  // The master string each entry's context names, null for none, found in `parts` at once.
  std::vector<const StringEntry*> named_strings(const PoFile& po, size_t parts) const {
    std::vector<const StringEntry*> masters(po.entries.size(), nullptr);
    run_parts_or_throw(workers_, parts, [&](size_t k) {
      std::string name;
      for (size_t i = po.entries.size() * k / parts; i < po.entries.size() * (k + 1) / parts; ++i) {
        const PoEntry& entry = po.entries[i];
        const std::string_view context = entry.context.text;
        if (!entry.context.present || context.find('\0') != std::string_view::npos) continue;
        name.assign(context.substr(0, context.find('.')));
        // A name is written in UTF-8 as every text is; most are ASCII, which reads the same.
        if (!std::all_of(name.begin(), name.end(), [](char c) { return c > 0; })) {
          GameTextFromUtf8 converted = game_text_from_utf8(name);
          name = converted.utf8 && converted.foreign.empty() ? converted.bytes : std::string();
        }
        masters[i] = find_string(master_.table, name.c_str());
      }
    });
    return masters;
  }

  // The changes of the entries, their messages said in order. Which master string each names,
  // and whether it names one again, is found here in turn; what it holds, in parallel.
  std::vector<Change> take_entries(const PoFile& po) {
    std::vector<Said> said;
    struct Named {
      size_t entry;
      const StringEntry* master;
      bool is_case;
    };
    std::vector<Named> named;
    named.reserve(po.entries.size());
    // Where each context was first, by master id for the main names.
    std::vector<int32_t> first_main(SLOT_COUNT, 0);
    std::unordered_map<std::string_view, int32_t> first_other;
    const size_t parts = std::max<size_t>(
        1, std::min({static_cast<size_t>(std::max(checking_.jobs, 1)), po.entries.size(),
                     1 + po_bytes_.size() / PO_BYTES_PER_PART}));
    const std::vector<const StringEntry*> masters = named_strings(po, parts);
    for (size_t i = 0; i < po.entries.size(); ++i) {
      const PoEntry& entry = po.entries[i];
      if (!entry.context.present) {
        said.push_back({i, true, entry.id.line, 0,
                        "an entry without msgctxt: each string is named by its msgctxt"});
        continue;
      }
      const std::string_view context = entry.context.text;
      const size_t dot = context.find('.');
      const StringEntry* master = masters[i];
      int32_t first = 0;
      if (master != nullptr && dot == std::string_view::npos) {
        int32_t& seen = first_main[master->id];
        first = seen;
        if (seen == 0) seen = entry.context.line;
      } else {
        auto [found, fresh] = first_other.emplace(context, entry.context.line);
        if (!fresh) first = found->second;
      }
      if (first != 0) {
        said.push_back({i, true, entry.context.line, 0,
                        "msgctxt \"" + utf8_shown(context) + "\" again, first at line " +
                            std::to_string(first)});
        continue;
      }
      if (entry.plural) {
        said.push_back(
            {i, true, entry.id.line, 0,
             "a plural entry (msgid_plural): plural choices stay in the text as {P ...}"});
        continue;
      }
      named.push_back({i, master, dot != std::string_view::npos});
    }
    std::vector<Taken> taken(parts);
    run_parts_or_throw(workers_, parts, [&](size_t k) {
      for (size_t j = named.size() * k / parts; j < named.size() * (k + 1) / parts; ++j) {
        take_entry(po.entries[named[j].entry], named[j].entry, named[j].master, named[j].is_case,
                   taken[k]);
      }
    });
    // Each entry's messages come from one of the two passes. They are printed at once: one at a
    // time, each would be a write of its own.
    std::string printed;
    std::string* const capture = diag_.capture;
    if (capture == nullptr) diag_.capture = &printed;
    struct Restore {
      Diagnostics& diag;
      std::string* capture;
      ~Restore() { diag.capture = capture; }
    } restore{diag_, capture};
    std::vector<Change> changes;
    size_t total = 0;
    for (const Taken& part : taken) total += part.changes.size();
    changes.reserve(total);
    ScopedLocation at(diag_, po_path_, 0);
    size_t next = 0;
    for (Taken& part : taken) {
      for (const Said& one : part.said) {
        while (next < said.size() && said[next].entry < one.entry) say(said[next++]);
        say(one);
      }
      std::move(part.changes.begin(), part.changes.end(), std::back_inserter(changes));
    }
    while (next < said.size()) say(said[next++]);
    std::fwrite(printed.data(), 1, printed.size(), stderr);
    return changes;
  }

  static std::string utf8_shown(std::string_view text) {
    return is_printable_utf8(text) ? std::string(text) : game_text_as_utf8(text);
  }

  // Entry `index` of the PO file, which names `master` (null for no string), into `out`.
  void take_entry(const PoEntry& entry, size_t index, const StringEntry* master, bool is_case,
                  Taken& out) const {
    const std::string_view context = entry.context.text;
    auto warn = [&](int32_t line, std::string message) {
      out.said.push_back({index, false, line, 0, std::move(message)});
    };
    if (master == nullptr) {
      warn(entry.context.line, "msgctxt \"" + utf8_shown(context) + "\" is no string of " +
                                   MASTER_FILE + ": not imported");
      return;
    }
    if (entry.fuzzy || entry.str.text.empty()) return;
    if (!shows_as(entry.id.text, master->master_text)) {
      warn(entry.id.line, "'" + utf8_shown(context) +
                              "' was translated against another master text: not imported");
      return;
    }
    const Present* found = present_->find(*master, context, is_case);
    if (is_case && found == nullptr) {
      warn(entry.context.line,
           "'" + utf8_shown(context) +
               "' is a case variant the language file does not have: new case variants are "
               "added in the language file");
      return;
    }
    const std::string_view text = entry.str.text;
    // An exported text comes back as it went out, whatever it held.
    if (found != nullptr && shows_as(text, found->text)) return;
    size_t line_break = 0;
    while (line_break < text.size() && text[line_break] != '\n' && text[line_break] != '\r') {
      ++line_break;
    }
    if (line_break != text.size()) {
      out.said.push_back(
          text_error(index, entry.str, line_break,
                     "the text of '" + utf8_shown(context) +
                         "' holds a line break, which a line of a language file cannot"));
      return;
    }
    // Printable ASCII is the same bytes in both sets, and most texts are.
    const bool ascii = std::all_of(text.begin(), text.end(), [](char c) {
      return static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x7F;
    });
    GameTextFromUtf8 converted;
    if (ascii) {
      converted.bytes = text;
    } else {
      converted = game_text_from_utf8(text);
    }
    if (!converted.utf8) {
      size_t offset = byte_offset(text, converted.stray_column);
      char shown[80];
      std::snprintf(shown, sizeof shown, "byte 0x%02X is not part of a UTF-8 sequence",
                    converted.stray_byte);
      out.said.push_back(text_error(index, entry.str, offset, shown));
      return;
    }
    bool faulty = false;
    for (const ForeignCharacter& c : converted.foreign) {
      if (!c.stand_in.empty()) continue;
      out.said.push_back(text_error(index, entry.str, byte_offset(text, c.column),
                                    describe_character(c.code_point) +
                                        " is not in the game's character set and has no stand-in"));
      faulty = true;
    }
    if (faulty) return;
    for (size_t i = 0; i < converted.bytes.size(); ++i) {
      unsigned char byte = static_cast<unsigned char>(converted.bytes[i]);
      if (!is_game_code(byte)) continue;
      char shown[160];
      std::snprintf(shown, sizeof shown,
                    "the text of '%s' holds the code byte 0x%02X, which the game reads as a "
                    "command: write its brace command",
                    utf8_shown(context).c_str(), byte);
      out.said.push_back(text_error(index, entry.str, source_offset(text, i), shown));
      return;
    }
    if (found != nullptr && converted.bytes == found->text) return;
    out.changes.push_back({std::string_view(master->name, name_size(*master)),
                           std::move(converted.bytes), found != nullptr ? found->line : 0,
                           entry.str.line, master->id});
  }

  // The byte offset of character `column` (from 1) of a one-line UTF-8 text.
  static size_t byte_offset(std::string_view text, int32_t column) {
    size_t i = 0;
    for (int32_t c = 1; c < column && i < text.size(); ++c) {
      ++i;
      while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
    }
    return i;
  }

  // The offset in the UTF-8 `text` of the character that gave byte `index` of its conversion.
  static size_t source_offset(std::string_view text, size_t index) {
    size_t given = 0;
    for (size_t i = 0; i < text.size();) {
      size_t end = i + 1;
      while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
      given += game_text_from_utf8(text.substr(i, end - i)).bytes.size();
      if (given > index) return i;
      i = end;
    }
    return text.size();
  }

  // The file with the changes: texts replaced where they stand, new lines behind the line of
  // the nearest name before them in master order that the file has, or behind its pragmas.
  std::string rewrite(std::string_view bytes, const std::vector<Change>& changes) {
    std::vector<FileLine> lines = split_lines(bytes);
    std::vector<const Change*> replaced(lines.size() + 1, nullptr);
    std::vector<const Change*> added(SLOT_COUNT, nullptr);
    for (const Change& change : changes) {
      if (change.line != 0) {
        replaced[static_cast<size_t>(change.line)] = &change;
      } else {
        added[change.id] = &change;
      }
    }
    // Behind which line each new one goes, in master order.
    std::vector<std::vector<const Change*>> behind(lines.size() + 1);
    int32_t anchor = pragma_end(lines);
    for (const StringEntry* entry : strings_in_line_order(master_)) {
      const Present* found = present_->find_main(entry->id);
      if (found != nullptr) {
        anchor = found->line;
        // Its case lines right behind it stay with it.
        std::string_view name(entry->name, name_size(*entry));
        while (static_cast<size_t>(anchor) < lines.size()) {
          std::string_view next = lines[static_cast<size_t>(anchor)].bytes;
          if (!next.starts_with(name) || next.substr(name.size(), 1) != ".") break;
          ++anchor;
        }
        continue;
      }
      if (added[entry->id] != nullptr) {
        behind[static_cast<size_t>(anchor)].push_back(added[entry->id]);
      }
    }

    std::string out;
    out.reserve(bytes.size() + changes.size() * 64);
    int32_t line_number = 0;
    imported_.assign(lines.size() + changes.size() + 1, nullptr);
    auto add_lines = [&](size_t after, std::string_view line_end) {
      const std::vector<const Change*>& list = behind[after];
      if (list.empty()) return;
      bool open_end = !out.empty() && out.back() != '\n';
      for (size_t k = 0; k < list.size(); ++k) {
        if (open_end) out += line_end;
        out += list[k]->name;
        out += ':';
        out += list[k]->text;
        if (!open_end) out += line_end;
        imported_[static_cast<size_t>(++line_number)] = list[k];
      }
    };
    std::string_view first_end = !lines.empty() && lines[0].bytes.ends_with("\r\n") ? "\r\n" : "\n";
    add_lines(0, first_end);
    for (size_t i = 0; i < lines.size(); ++i) {
      const FileLine& line = lines[i];
      ++line_number;
      const Change* change = replaced[i + 1];
      if (change != nullptr && line.text_start != std::string_view::npos) {
        out.append(line.bytes.substr(0, line.text_start));
        out += change->text;
        out.append(line.bytes.substr(line.text_end));
        imported_[static_cast<size_t>(line_number)] = change;
      } else {
        out.append(line.bytes);
      }
      add_lines(i + 1, line.bytes.ends_with("\r\n") ? "\r\n" : "\n");
    }
    return out;
  }

  // The last pragma line before the first definition, 0 for none.
  static int32_t pragma_end(const std::vector<FileLine>& lines) {
    int32_t last = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
      std::string_view bytes = lines[i].bytes;
      if (is_pragma(bytes)) {
        last = static_cast<int32_t>(i + 1);
        continue;
      }
      bool comment = bytes.empty() || bytes[0] == '#' || bytes[0] == ';' || bytes[0] == ' ' ||
                     bytes[0] == '\n' || bytes[0] == '\r' || bytes[0] == '\0';
      if (!comment) break;
    }
    return last;
  }

  // Read the new file as a translation run would; a message at an imported line is an error
  // of its PO entry.
  void check_imported(const std::string& result) {
    std::vector<HeldMessage> held;
    Run checked(master_, checking_);
    // Its lines are scanned on the import's threads, as a translation run's are: the check of
    // 60,000 imported lines took a median of 20 ms on this thread alone, 18 ms so.
    checked.workers = workers_;
    checked.threads = checking_.jobs;
    checked.diag.held = &held;
    std::string ignored;
    checked.diag.capture = &ignored;
    // A fatal problem is held as a message at its line; running out of memory passes on, so that
    // a file not checked whole is never written.
    survive_fatal_report([&] { read_language_text(checked, file_, result, false); });
    for (const HeldMessage& message : held) {
      if (message.line <= 0 || static_cast<size_t>(message.line) >= imported_.size()) continue;
      const Change* found = imported_[static_cast<size_t>(message.line)];
      if (found == nullptr) continue;
      std::string_view lines = message.lines;
      while (!lines.empty()) {
        size_t end = lines.find('\n');
        std::string_view one = lines.substr(0, end);
        lines.remove_prefix(end == std::string_view::npos ? lines.size() : end + 1);
        std::string prefix = file_ + ":" + std::to_string(message.line) + ": ";
        if (one.starts_with(prefix)) one.remove_prefix(prefix.size());
        for (std::string_view level : {"Warning: ", "Error: ", "FATAL: "}) {
          if (one.starts_with(level)) one.remove_prefix(level.size());
        }
        po_error(found->po_line, 0, game_text_as_utf8(one));
      }
    }
  }

  Options checking_;
  const Master& master_;
  Diagnostics& diag_;
  std::string file_;
  std::string po_path_;
  std::string_view po_bytes_;
  const PoFile* po_ = nullptr;
  WorkerPool* workers_ = nullptr;
  std::unique_ptr<Run> current_;  // the file as it is, read
  std::string unprinted_;
  std::unique_ptr<PresentLines> present_;
  std::vector<const Change*> imported_;  // by the new file's line
};

// Write `bytes` over the file in place unless it changed since it was read as `before`.
void write_in_place(Diagnostics& diag, const std::string& file, std::string_view before,
                    const std::string& bytes) {
  const std::string target = in_place_target(file);
  const int mode = file_mode(target);
  std::string temporary;
  int fd = create_temporary(target, temporary);
  if (fd < 0) diag.report_fatal("can't open %s", target.c_str());
  if (!write_and_close(fd, bytes)) {
    ::unlink(temporary.c_str());
    diag.report_fatal("can't write %s", target.c_str());
  }
  // A translator's editor may have saved the file meanwhile: that work is not overwritten.
  FileBytes now = read_file_bytes(file);
  if (!now.read || std::string_view(now.buffer.c_str(), now.buffer.size()) != before) {
    ::unlink(temporary.c_str());
    diag.report_error("the file changed while it was imported into: nothing was written");
    return;
  }
  restore_mode(temporary, mode);
  if (!rename_over(temporary, target)) {
    ::unlink(temporary.c_str());
    diag.report_fatal("rename() failed");
  }
}

}  // namespace

int import_po(const Options& options) {
  const std::string& file = options.translation_file;
  // What the messages quote comes from the PO file, in UTF-8.
  Diagnostics diag = utf8_action_diagnostics(options, file);
  // Read first: a save by an editor from here on is one that the import must not overwrite.
  FileBytes original = read_file_bytes(file);
  if (!original.read) {
    survive_fatal(diag, [&] { diag.report_fatal("Cannot open file"); });
    return 1;
  }
  std::error_code no_size;
  uintmax_t bytes = std::filesystem::file_size(MASTER_FILE, no_size);
  if (no_size) bytes = 0;
  const int32_t helpers = static_cast<int32_t>(std::min<uintmax_t>(
      static_cast<uintmax_t>(std::max(options.jobs, 1)), 2 + bytes / BYTES_PER_HELPER));
  WorkerPool workers(helpers - 1);
  auto master_run = std::make_unique<Run>(options);
  master_run->threads = options.jobs;
  master_run->workers = &workers;
  // The PO file is read and parsed while the master is.
  FileBytes po_bytes;
  PoFile po;
  bool read = survive_fatal(master_run->diag, [&] {
    run_parts_or_throw(&workers, 2, [&](size_t part) {
      if (part == 0) {
        read_language_file(*master_run, MASTER_FILE, true);
        compute_version(*master_run);
        return;
      }
      po_bytes = read_file_bytes(options.import_po);
      if (po_bytes.read)
        po = read_po(std::string_view(po_bytes.buffer.c_str(), po_bytes.buffer.size()), &workers,
                     options.jobs);
    });
  });
  const Master& master = finish_master(*master_run);
  if (!read || master.failed()) return 1;
  int32_t warnings = master_run->diag.warning_count;

  bool survived = survive_fatal(diag, [&] {
    if (!po_bytes.read) {
      ScopedLocation at(diag, options.import_po, 0);
      diag.report_fatal("Cannot open file");
    }
    std::string_view before(original.buffer.c_str(), original.buffer.size());
    std::string result;
    Import import(options, master, diag);
    bool imported = import.run(file, before, options.import_po,
                               std::string_view(po_bytes.buffer.c_str(), po_bytes.buffer.size()),
                               po, workers, result);
    if (!imported) {
      diag.report_error("not imported: %s in %s; nothing was written",
                        count_of(diag.error_count, "error", "errors").c_str(),
                        options.import_po.c_str());
      return;
    }
    if (options.check || result == before) return;
    write_in_place(diag, file, before, result);
  });
  warnings += diag.warning_count;
  if (!survived || diag.error_count != 0) return 1;
  return options.fail_on_warning && warnings != 0 ? 1 : 0;
}

}  // namespace lexicomp
