#include "po/po_export.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <unordered_map>

#include "base/game_charset.h"
#include "base/thread_scratch.h"
#include "markup/parsed_text.h"
#include "output/choices.h"
#include "po/po_writer.h"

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
  if (line[0] == ' ') {
    size_t first = line.find_first_not_of(' ');
    return first == std::string_view::npos ? std::string_view() : line.substr(first);
  }
  line.remove_prefix(1);
  if (!line.empty() && line[0] == ' ') line.remove_prefix(1);
  return line;
}

std::string utf8(std::string_view game_bytes) { return game_text_as_utf8(game_bytes); }

// `game_bytes` in UTF-8 into `out`, whose room is kept from entry to entry.
void set_utf8(std::string& out, std::string_view game_bytes) {
  out.clear();
  append_game_text_as_utf8(out, game_bytes);
}

// The entry to fill in again for the next string, all its texts emptied.
void clear_entry(PoOutEntry& entry) {
  entry.notes.clear();
  entry.reference.clear();
  entry.fuzzy = false;
  entry.has_previous = false;
  entry.previous.clear();
  entry.context.clear();
  entry.id.clear();
  entry.str.clear();
}

void set_reference(PoOutEntry& out, const StringEntry& entry) {
  out.reference = MASTER_FILE;
  out.reference += ':';
  out.reference += std::to_string(entry.line);
}

void add_comments(PoOutEntry& out, const PoMasterView& view, const StringEntry& entry) {
  if (entry.line <= 0 || static_cast<size_t>(entry.line) >= view.comments.size()) return;
  std::string_view lines = view.comments[static_cast<size_t>(entry.line)];
  while (!lines.empty()) {
    size_t end = lines.find('\n');
    out.notes.emplace_back(lines.substr(0, end));
    lines.remove_prefix(end + 1);
  }
}

// Whether a text has a command named `name`, as the language reads it.
bool has_command(const LanguageProperties& lang, const KeptText* kept, const char* text,
                 std::string_view name) {
  if (text == nullptr) return false;
  struct Scratch;
  auto& scratch = thread_scratch<std::vector<ParsedCommand>, Scratch>();
  ParsedText parsed = parsed_or_parse(kept, text, lang, scratch);
  for (uint32_t i = 0; i < parsed.count; ++i) {
    if (row_of(parsed.commands[i]).name == name) return true;
  }
  return false;
}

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

// What a translator of this language needs to know of a text's choices.
void add_choice_notes(PoOutEntry& out, const Run& run, const StringEntry& entry,
                      const char* own_text, const KeptText* own_parsed) {
  const LanguageProperties& lang = run.lang;
  if (has_command(lang, entry.parsed, entry.master_text, "P") ||
      has_command(lang, own_parsed, own_text, "P")) {
    int32_t words = plural_form_counts[lang.plural_form];
    out.notes.push_back("each {P ...} takes " + std::to_string(words) +
                        (words == 1 ? " word" : " words") + " in this language (plural form " +
                        std::to_string(lang.plural_form) + ")");
  }
  if (has_command(lang, entry.parsed, entry.master_text, "G") ||
      has_command(lang, own_parsed, own_text, "G")) {
    out.notes.push_back(lang.gender_count == 0 ? "{G ...}: this language declares no genders"
                                               : "the genders of {G ...}: " + gender_list(lang));
  }
}

// The rejected line's text stays the msgstr, which its caller writes.
void add_rejection(PoOutEntry& out, const RejectedLine& rejected) {
  out.fuzzy = true;
  std::string_view said = rejected.warnings;
  while (!said.empty()) {
    size_t end = said.find('\n');
    out.notes.push_back("rejected: " + utf8(said.substr(0, end)));
    if (end == std::string_view::npos) break;
    said.remove_prefix(end + 1);
  }
}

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

}  // namespace

PoMasterView po_master_view(const Master& master, std::string_view master_bytes) {
  PoMasterView view;
  for_each_string(master.table,
                  [&](uint32_t, const StringEntry& entry) { view.order.push_back(&entry); });
  std::sort(view.order.begin(), view.order.end(),
            [](const StringEntry* a, const StringEntry* b) { return a->line < b->line; });
  // The lines as the reader sees them: each to its line feed, its content to a first zero byte.
  std::vector<std::string_view> lines(1);
  while (!master_bytes.empty()) {
    size_t end = master_bytes.find('\n');
    std::string_view line = master_bytes.substr(0, end);
    line = line.substr(0, line.find('\0'));
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    master_bytes.remove_prefix(end + 1);
  }
  view.comments.resize(lines.size());
  for (const StringEntry* entry : view.order) {
    size_t line = static_cast<size_t>(entry->line);
    if (line >= lines.size()) continue;
    size_t first = line;
    while (first > 1 && is_comment(lines[first - 1])) --first;
    std::string& comments = view.comments[line];
    for (size_t k = first; k < line; ++k) {
      comments += utf8(comment_text(lines[k]));
      comments += '\n';
    }
  }
  return view;
}

std::string po_template_text(const Master& master, const PoMasterView& view) {
  (void)master;
  std::string text;
  text.reserve(view.order.size() * 160);
  append_po_header(text, po_header({}, {}));
  PoOutEntry out;
  for (const StringEntry* entry : view.order) {
    clear_entry(out);
    add_comments(out, view, *entry);
    set_reference(out, *entry);
    append_po_entry(text, out,
                    {std::string_view(entry->name, name_size(*entry)), entry->master_text, {}});
  }
  return text;
}

std::string po_translation_text(const Run& run, const PoMasterView& view,
                                const std::vector<StaleString>& stale) {
  const Translation& translation = run.translation;
  const LanguageProperties& lang = run.lang;
  const int32_t master_cases = run.master->lang.case_count;
  std::unordered_map<std::string_view, const RejectedLine*> rejected_main;
  std::unordered_map<std::string_view, std::vector<const RejectedLine*>> rejected_cases;
  for (const RejectedLine& line : translation.rejected_lines) {
    std::string_view name = line.name;
    size_t dot = name.find('.');
    if (dot == std::string_view::npos) {
      rejected_main.emplace(name, &line);
    } else {
      rejected_cases[name.substr(0, dot)].push_back(&line);
    }
  }
  std::unordered_map<uint32_t, const StaleString*> stale_ids;
  for (const StaleString& string : stale) stale_ids.emplace(string.id, &string);

  std::string text;
  // Room enough for what lexicomp writes of a string, so that it is never copied to grow.
  text.reserve(view.order.size() * 256);
  PoHeader header =
      po_header(field_text(lang.iso_code, sizeof lang.iso_code),
                {
                    {"X-Lexicomp-Name", field_text(lang.lang_name, sizeof lang.lang_name)},
                    {"X-Lexicomp-Ownname", field_text(lang.own_name, sizeof lang.own_name)},
                    {"X-Lexicomp-Plural", std::to_string(lang.plural_form)},
                    {"X-Lexicomp-Genders", gender_list(lang)},
                    {"X-Lexicomp-Cases", word_list(lang.case_names, master_cases, lang.case_count)},
                });
  append_po_header(text, header);
  PoOutEntry out;
  // The case variants of a string, in the order of their lines.
  struct CaseLine {
    int32_t line;
    std::string_view case_name;
    const char* text;
    const RejectedLine* rejected;
  };
  std::vector<CaseLine> cases;
  std::string case_context;
  for (const StringEntry* entry : view.order) {
    const std::string_view name(entry->name, name_size(*entry));
    const std::string_view master_text = entry->master_text;
    const TranslatedString& own = translation.strings[entry->id];
    clear_entry(out);
    add_comments(out, view, *entry);
    add_choice_notes(out, run, *entry, own.text, own.parsed);
    set_reference(out, *entry);
    std::string_view str;
    if (own.text != nullptr) {
      str = own.text;
    } else if (!rejected_main.empty()) {
      if (auto found = rejected_main.find(name); found != rejected_main.end()) {
        add_rejection(out, *found->second);
        str = found->second->text;
      }
    }
    if (!stale_ids.empty()) {
      if (auto found = stale_ids.find(entry->id); found != stale_ids.end()) {
        out.fuzzy = true;
        out.has_previous = true;
        set_utf8(out.previous, found->second->old_text);
      }
    }
    append_po_entry(text, out, {name, master_text, str});

    cases.clear();
    for (const CaseVariant& variant : own.cases) {
      const char* field = lang.case_names[variant.case_index - 1];
      cases.push_back({variant.line,
                       std::string_view(field, strnlen(field, sizeof lang.case_names[0])),
                       variant.text, nullptr});
    }
    if (!rejected_cases.empty()) {
      if (auto found = rejected_cases.find(name); found != rejected_cases.end()) {
        for (const RejectedLine* line : found->second) {
          cases.push_back(
              {line->line, std::string_view(line->name).substr(name.size() + 1), nullptr, line});
        }
      }
    }
    if (cases.empty()) continue;
    std::sort(cases.begin(), cases.end(),
              [](const CaseLine& a, const CaseLine& b) { return a.line < b.line; });
    for (const CaseLine& variant : cases) {
      clear_entry(out);
      out.notes.push_back("the case '" + utf8(variant.case_name) + "' of " + utf8(name));
      set_reference(out, *entry);
      case_context.assign(name);
      case_context += '.';
      case_context += variant.case_name;
      std::string_view case_str = variant.text != nullptr ? variant.text : "";
      if (variant.rejected != nullptr) {
        add_rejection(out, *variant.rejected);
        case_str = variant.rejected->text;
      }
      append_po_entry(text, out, {case_context, master_text, case_str});
    }
  }
  return text;
}

std::string po_template_path(const Options& options) {
  return options.all ? (std::filesystem::path(options.export_po) / "english.pot").string()
                     : options.export_po;
}

std::string po_translation_path(const Options& options, const std::string& file) {
  if (!options.all) return options.export_po;
  return (std::filesystem::path(options.export_po) /
          std::filesystem::path(file).stem().concat(".po"))
      .string();
}

}  // namespace lexicomp
