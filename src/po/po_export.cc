/*
 * Writes the strings of the master file and of a translation as gettext PO text.
 * read_po_master_source loads the master file and indexes its lines, po_master_view builds the
 * template's entries from it, and po_template_text and po_translation_text then draw on that view,
 * so it has to be made first. The view's texts are slices of its own storage, which a translation
 * copies piece by piece around its own notes and flags. Strings go in the order of their master
 * lines and are shared out among threads in contiguous parts, each writing its own piece; the
 * pieces joined in order are the file.
 */
#include "po/po_export.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <unordered_map>

#include "base/game_charset.h"
#include "base/parallel_thresholds.h"
#include "base/thread_memory.h"
#include "base/thread_scratch.h"
#include "base/worker_pool.h"
#include "markup/command_table.h"
#include "markup/parsed_text.h"
#include "output/choices.h"
#include "po/master_line_order.h"
#include "po/po_writer.h"
#include "source/line_records.h"

namespace lexicomp {
namespace {

using Header = PoHeader;

// A comment line of a language file: '#' but not a pragma, ';' or a leading blank.
bool is_comment(std::string_view line) {
  if (line.empty()) return false;
  if (line[0] == '#')
    return !(line.size() > 1 && line[1] == '#' && (line.size() < 3 || line[2] != '#'));
  return line[0] == ';' || line[0] == ' ';
}

// A comment without its mark and the blank behind it.
std::string_view comment_text(std::string_view line) {
  // The line must not be empty. A line marked by a blank loses all its leading blanks, and one of
  // nothing but blanks gives an empty text.
  if (line[0] == ' ') {
    size_t first = line.find_first_not_of(' ');
    return first == std::string_view::npos ? std::string_view() : line.substr(first);
  }
  // One mark and at most one blank go, so "#  x" keeps a blank before the x and "### x" becomes
  // "## x".
  line.remove_prefix(1);
  if (!line.empty() && line[0] == ' ') line.remove_prefix(1);
  return line;
}

std::string utf8(std::string_view game_bytes) { return game_text_as_utf8(game_bytes); }

// Which of the choice commands a text has, as the language reads it.
struct Choices {
  bool plural = false;  // {P ...}
  bool gender = false;  // {G ...}
};

Choices choices_of(const LanguageProperties& lang, const KeptText* kept, const char* text) {
  Choices found;
  // A string without a translation has no text here and so asks for no notes of its own.
  if (text == nullptr) return found;
  // Rows stand for their names, so a command is known by its row.
  static const size_t plural_row = command_position(*lookup_command("P", 1));
  // Function statics are set once, at the first call, and C++ makes other threads wait for that;
  // the parts call this function at the same time.
  static const size_t gender_row = command_position(*lookup_command("G", 1));
  // The local type serves as a tag: it makes this use of thread_scratch an instantiation apart
  // from others that ask for the same vector type.
  struct Scratch;
  auto& scratch = thread_scratch<std::vector<ParsedCommand>, Scratch>();
  ParsedText parsed = parsed_or_parse(kept, text, lang, scratch);
  for (uint32_t i = 0; i < parsed.count; ++i) {
    found.plural = found.plural || parsed.commands[i].row == plural_row;
    found.gender = found.gender || parsed.commands[i].row == gender_row;
  }
  return found;
}

// A name that fills its field may have no zero byte, so the search for one is bounded by the
// field's size.
std::string field_text(const char* field, size_t size) {
  return utf8(std::string_view(field, strnlen(field, size)));
}

std::string gender_list(const LanguageProperties& lang) {
  std::string names;
  for (int32_t g = 0; g < lang.gender_count; ++g) {
    if (g != 0) names += ' ';
    names += field_text(lang.genders[g], sizeof lang.genders[g]);
  }
  return names;
}

// The "#." lines a translator of this language needs of a text's choices, the same for each.
struct ChoiceNotes {
  std::string plural;
  std::string genders;
};

// Made once before the parts start; they then share the notes and just read them.
ChoiceNotes choice_notes(const LanguageProperties& lang) {
  ChoiceNotes notes;
  // The plural form is used as an index unchecked, so it must lie within plural_form_counts.
  int32_t words = plural_form_counts[lang.plural_form];
  append_po_note(notes.plural,
                 "each {P ...} takes " + std::to_string(words) + (words == 1 ? " word" : " words") +
                     " in this language (plural form " + std::to_string(lang.plural_form) + ")");
  append_po_note(notes.genders, lang.gender_count == 0
                                    ? "{G ...}: this language declares no genders"
                                    : "the genders of {G ...}: " + gender_list(lang));
  return notes;
}

void append_choice_notes(std::string& out, const ChoiceNotes& notes, const LanguageProperties& lang,
                         const StringEntry& entry, const char* own_text,
                         const KeptText* own_parsed) {
  // Both texts are looked at, since a translation may use a choice its master text lacks, or the
  // other way round. Either one brings the note, and a note comes once even if both have the
  // command.
  const Choices master = choices_of(lang, entry.parsed, entry.master_text);
  const Choices own = choices_of(lang, own_parsed, own_text);
  if (master.plural || own.plural) out += notes.plural;
  if (master.gender || own.gender) out += notes.genders;
}

// The notes of a rejected line, whose text stays the msgstr, which its caller writes.
void append_rejection(std::string& out, const RejectedLine& rejected) {
  std::string_view said = rejected.warnings;
  // One note for each line of the warnings: "a\nb\n" gives two, as nothing is left behind the last
  // line feed.
  while (!said.empty()) {
    size_t end = said.find('\n');
    append_po_note(out, "rejected: " + utf8(said.substr(0, end)));
    // The last line may lack a line feed. Without this break, npos + 1 would wrap to 0, nothing
    // would be removed and the loop would not end.
    if (end == std::string_view::npos) break;
    said.remove_prefix(end + 1);
  }
}

// Joins the names in [first, end) with blanks; an empty range gives an empty string.
std::string word_list(const char (*fields)[16], int32_t first, int32_t end) {
  std::string out;
  for (int32_t i = first; i < end; ++i) {
    if (i != first) out += ' ';
    out += field_text(fields[i], 16);
  }
  return out;
}

// gettext's own fields, left empty where a platform fills them in, then the language's.
Header po_header(const std::string& language, Header own) {
  Header header = {{"Project-Id-Version", ""},
                   {"PO-Revision-Date", ""},
                   {"Last-Translator", ""},
                   {"Language-Team", ""},
                   {"Language", language},
                   {"MIME-Version", "1.0"},
                   {"Content-Type", "text/plain; charset=UTF-8"},
                   {"Content-Transfer-Encoding", "8bit"}};
  header.insert(header.end(), own.begin(), own.end());
  return header;
}

// The parts a pass over `count` strings of `bytes` of input is split into.
size_t part_count(const Run& run, size_t count, size_t bytes) {
  // The outer maximum keeps one part even for no strings, so the header still gets written.
  // Threads are raised to 1 before the cast, which would turn a negative number into a huge one.
  // With 8 threads, 3 strings and plenty of bytes there are 3 parts.
  return std::max<size_t>(1, std::min({static_cast<size_t>(std::max(run.threads, 1)), count,
                                       1 + bytes / PO_BYTES_PER_PART}));
}

// Where each line of a file starts, by its number from 1, and past the last one the offset
// behind the end of the file.
std::vector<size_t> line_starts(std::string_view bytes) {
  // The entry at index 0 is a filler that lets lines be looked up by their number from 1.
  std::vector<size_t> starts{0};
  size_t at = 0;
  while (at < bytes.size()) {
    starts.push_back(at);
    const void* end = std::memchr(bytes.data() + at, '\n', bytes.size() - at);
    at = end == nullptr ? bytes.size() + 1
                        : static_cast<size_t>(static_cast<const char*>(end) - bytes.data()) + 1;
  }
  starts.push_back(at);
  return starts;
}

// Line `number` as the reader sees it: to its line feed, its content to a first zero byte.
std::string_view line_of(std::string_view bytes, const std::vector<size_t>& starts, size_t number) {
  // Needs a number from 1 with number + 1 still inside starts; the callers see to both.
  return line_content(bytes.substr(starts[number], starts[number + 1] - 1 - starts[number]));
}

// The template's entries of the strings `view.order[first, end)` into `part`, and the views
// of their texts into `view.texts`.
void build_texts(std::string_view bytes, const std::vector<size_t>& starts, PoMasterView& view,
                 size_t first, size_t end, std::string& part) {
  // Offsets first: the part grows as it is built.
  struct At {
    size_t comments, reference, context, id, end;
  };
  std::vector<At> at(end - first);
  std::string comment;
  std::string reference;
  for (size_t k = first; k < end; ++k) {
    const StringEntry& entry = *view.order[k];
    At& texts = at[k - first];
    // Each entry brings the empty line before it, so parts can be joined with nothing between
    // them.
    part += '\n';
    texts.comments = part.size();
    const auto line = static_cast<size_t>(entry.line);
    // A string whose line is not in the file gets no comments. starts has two entries more than
    // the file has lines, hence the + 1.
    if (entry.line > 0 && line + 1 < starts.size()) {
      size_t top = line;
      while (top > 1 && is_comment(line_of(bytes, starts, top - 1))) --top;
      for (size_t c = top; c < line; ++c) {
        comment.clear();
        append_game_text_as_utf8(comment, comment_text(line_of(bytes, starts, c)));
        append_po_note(part, comment);
      }
    }
    texts.reference = part.size();
    reference.assign(MASTER_FILE);
    reference += ':';
    reference += std::to_string(entry.line);
    append_po_reference(part, reference);
    texts.context = part.size();
    append_po_game_field(part, "msgctxt", std::string_view(entry.name, name_size(entry)));
    texts.id = part.size();
    append_po_game_field(part, "msgid", entry.master_text);
    texts.end = part.size();
    // The empty msgstr stays outside the slices, because a translation writes its own in that
    // place.
    part += "msgstr \"\"\n";
  }
  // The part has stopped growing, so slices of it now stay valid. Each part fills just its own
  // range of view.texts, which was given its full size before the parts began.
  const std::string_view built = part;
  for (size_t k = first; k < end; ++k) {
    const At& texts = at[k - first];
    view.texts[k] = {built.substr(texts.comments, texts.reference - texts.comments),
                     built.substr(texts.reference, texts.context - texts.reference),
                     built.substr(texts.context, texts.id - texts.context),
                     built.substr(texts.id, texts.end - texts.id)};
  }
}

}  // namespace

PoMasterSource read_po_master_source(const std::string& path) {
  PoMasterSource source;
  source.bytes = read_file_bytes(path);
  // Offsets are kept rather than pointers, so they still hold when the source is moved.
  source.line_starts =
      line_starts(std::string_view(source.bytes.buffer.c_str(), source.bytes.buffer.size()));
  return source;
}

PoMasterView po_master_view(const Run& run, const PoMasterSource& source) {
  const std::string_view master_bytes(source.bytes.buffer.c_str(), source.bytes.buffer.size());
  const std::vector<size_t>& starts = source.line_starts;
  PoMasterView view;
  view.order = strings_in_line_order(*run.master);
  const size_t count = view.order.size();
  view.texts.resize(count);
  const size_t parts = part_count(run, count, master_bytes.size());
  // Sized once, before any slice is taken: resizing later could move the strings, and a short
  // string keeps its bytes inside the object itself.
  view.storage.resize(parts);
  run_parts_or_throw(run.workers, parts, [&](size_t k) {
    // Neighbouring parts meet without gap or overlap: 10 strings in 3 parts give [0, 3), [3, 6)
    // and [6, 10).
    const size_t first = count * k / parts;
    const size_t end = count * (k + 1) / parts;
    std::string& part = view.storage[k];
    // Room for what lexicomp writes of most strings, so that a part is seldom copied to grow.
    part.reserve((end - first) * 160);
    prefer_huge_pages(part.data(), part.capacity());
    // The header belongs at the top of the joined text, so the first part alone writes it; the
    // template names no language.
    if (k == 0) append_po_header(part, po_header({}, {}));
    build_texts(master_bytes, starts, view, first, end, part);
  });
  return view;
}

// The result refers to the view's own storage and lasts no longer than the view.
const std::vector<std::string>& po_template_text(const PoMasterView& view) { return view.storage; }

std::vector<std::string> po_translation_text(const Run& run, const PoMasterView& view,
                                             const std::vector<StaleString>& stale) {
  const Translation& translation = run.translation;
  const LanguageProperties& lang = run.lang;
  // Cases up to this count are the master's; the header lists those the translation adds behind
  // them.
  const int32_t master_cases = run.master->lang.case_count;
  // The keys are slices of the names in rejected_lines, which must therefore stay unchanged while
  // these maps are in use. The parts share the maps without a lock, as they just look things up.
  std::unordered_map<std::string_view, const RejectedLine*> rejected_main;
  std::unordered_map<std::string_view, std::vector<const RejectedLine*>> rejected_cases;
  for (const RejectedLine& line : translation.rejected_lines) {
    std::string_view name = line.name;
    size_t dot = name.find('.');
    if (dot == std::string_view::npos) {
      // Of several rejected lines for one string, emplace keeps the first; rejected case lines are
      // all kept. "STR_A.nom" is filed under "STR_A".
      rejected_main.emplace(name, &line);
    } else {
      rejected_cases[name.substr(0, dot)].push_back(&line);
    }
  }
  std::unordered_map<uint32_t, const StaleString*> stale_ids;
  for (const StaleString& string : stale) stale_ids.emplace(string.id, &string);

  size_t bytes = 0;
  for (const std::string& part : view.storage) bytes += part.size();
  for (const TextBuffer& buffer : translation.text_buffers) bytes += buffer.size();
  const size_t count = view.order.size();
  const size_t parts = part_count(run, count, bytes);
  std::vector<std::string> pieces(parts);
  PoHeader header =
      po_header(field_text(lang.iso_code, sizeof lang.iso_code),
                {
                    {"X-Lexicomp-Name", field_text(lang.lang_name, sizeof lang.lang_name)},
                    {"X-Lexicomp-Ownname", field_text(lang.own_name, sizeof lang.own_name)},
                    {"X-Lexicomp-Plural", std::to_string(lang.plural_form)},
                    {"X-Lexicomp-Genders", gender_list(lang)},
                    {"X-Lexicomp-Cases", word_list(lang.case_names, master_cases, lang.case_count)},
                });
  // Goes in before the parts run, so the first piece is not empty when its part reserves room for
  // more.
  append_po_header(pieces[0], header);
  const ChoiceNotes notes = choice_notes(lang);
  run_parts_or_throw(run.workers, parts, [&](size_t part) {
    const size_t first = count * part / parts;
    const size_t end = count * (part + 1) / parts;
    std::string& text = pieces[part];
    // Room enough for what lexicomp writes of a string, so that it is never copied to grow.
    text.reserve(text.size() + (end - first) * 256);
    prefer_huge_pages(text.data(), text.capacity());
    // The case variants of a string, in the order of their lines.
    struct CaseLine {
      int32_t line;
      std::string_view case_name;
      const char* text;
      const RejectedLine* rejected;
    };
    std::vector<CaseLine> cases;
    std::string case_context;
    std::string previous;
    for (size_t k = first; k < end; ++k) {
      const StringEntry* entry = view.order[k];
      const PoMasterTexts& texts = view.texts[k];
      const std::string_view name(entry->name, name_size(*entry));
      // Translations are found by string id, not by the position k in line order.
      const TranslatedString& own = translation.strings[entry->id];
      text += '\n';
      text += texts.comments;
      // PO comments come in a set order: notes, reference, flags, then the fields. That is why the
      // master's entry is kept in slices: choice notes and rejections fit in before the reference,
      // flags behind it.
      append_choice_notes(text, notes, lang, *entry, own.text, own.parsed);
      std::string_view str;
      bool fuzzy = false;
      // An accepted text wins, and a rejected line of the same string is then not mentioned.
      // Failing that, the rejected text is written as fuzzy, which gettext's tools leave out of a
      // compiled catalogue by default. With neither, the msgstr is empty.
      if (own.text != nullptr) {
        str = own.text;
      } else if (!rejected_main.empty()) {
        if (auto found = rejected_main.find(name); found != rejected_main.end()) {
          append_rejection(text, *found->second);
          fuzzy = true;
          str = found->second->text;
        }
      }
      const std::string* old_text = nullptr;
      if (!stale_ids.empty()) {
        if (auto found = stale_ids.find(entry->id); found != stale_ids.end()) {
          fuzzy = true;
          previous.clear();
          append_game_text_as_utf8(previous, found->second->old_text);
          old_text = &previous;
        }
      }
      text += texts.reference;
      append_po_flags(text, fuzzy, old_text);
      text += texts.context;
      text += texts.id;
      append_po_game_field(text, "msgstr", str);

      cases.clear();
      for (const CaseVariant& variant : own.cases) {
        // Case indexes count from 1. The bound below is the size of the array element, as sizeof
        // field would give that of a pointer.
        const char* field = lang.case_names[variant.case_index - 1];
        cases.push_back({variant.line,
                         std::string_view(field, strnlen(field, sizeof lang.case_names[0])),
                         variant.text, nullptr});
      }
      if (!rejected_cases.empty()) {
        if (auto found = rejected_cases.find(name); found != rejected_cases.end()) {
          for (const RejectedLine* line : found->second) {
            // Skips the string's name and the dot: "STR_A.nom" leaves "nom". The null text marks
            // the line as rejected, together with the pointer to it.
            cases.push_back(
                {line->line, std::string_view(line->name).substr(name.size() + 1), nullptr, line});
          }
        }
      }
      if (cases.empty()) continue;
      // Accepted and rejected variants come from two lists; sorting by line merges them.
      std::sort(cases.begin(), cases.end(),
                [](const CaseLine& a, const CaseLine& b) { return a.line < b.line; });
      for (const CaseLine& variant : cases) {
        text += '\n';
        append_po_note(text, "the case '" + utf8(variant.case_name) + "' of " + utf8(name));
        // A string_view must not be made from a null pointer, so a missing text becomes an empty
        // one.
        std::string_view case_str = variant.text != nullptr ? variant.text : "";
        if (variant.rejected != nullptr) {
          append_rejection(text, *variant.rejected);
          case_str = variant.rejected->text;
        }
        text += texts.reference;
        // A stale master text marks the main entry alone; a case is fuzzy just when its line was
        // rejected.
        append_po_flags(text, variant.rejected != nullptr, nullptr);
        // gettext tells entries apart by msgctxt and msgid together. A case shares the msgid of
        // its string, so its context carries the case, as in "STR_A.nom".
        case_context.assign(name);
        case_context += '.';
        case_context += variant.case_name;
        append_po_game_field(text, "msgctxt", case_context);
        text += texts.id;
        append_po_game_field(text, "msgstr", case_str);
      }
    }
  });
  return pieces;
}

// With options.all, export_po is a directory; otherwise it is the path of the output file itself.
std::string po_template_path(const Options& options) {
  return options.all ? (std::filesystem::path(options.export_po) / "english.pot").string()
                     : options.export_po;
}

std::string po_translation_path(const Options& options, const std::string& file) {
  if (!options.all) return options.export_po;
  // With export_po "out", "lang/german.txt" becomes "out/german.po": the directory and the last
  // extension are dropped.
  return (std::filesystem::path(options.export_po) /
          std::filesystem::path(file).stem().concat(".po"))
      .string();
}

}  // namespace lexicomp
