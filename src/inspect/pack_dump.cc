#include "inspect/pack_dump.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "inspect/pack_reader.h"
#include "inspect/pack_text.h"
#include "markup/scanner.h"
#include "markup/signature.h"
#include "output/pack_writer.h"

namespace lexicomp {
namespace {

std::string hex_number(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%X", value);
  return text;
}

std::string hex_id(uint32_t id) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%04X", id);
  return text;
}

// A header name as it stands, with the bytes that would break the line shown as codes.
std::string shown_name(const std::string& name) {
  std::string out;
  for (char c : name) {
    if (static_cast<uint8_t>(c) < 0x20) {
      append_byte_code(out, static_cast<uint8_t>(c));
    } else {
      out += c;
    }
  }
  return out;
}

std::string header_lines(const PackHeaderFields& header) {
  std::string out = "ident: LANG\n";
  out += "version: " + hex_number(header.version) + "\n";
  out += "name: " + shown_name(header.lang_name) + "\n";
  out += "ownname: " + shown_name(header.own_name) + "\n";
  out += "isocode: " + shown_name(header.iso_code) + "\n";
  out += "plural: " + std::to_string(header.plural_form) + "\n";
  out += "groups:";
  bool any = false;
  for (uint32_t g = 0; g < GROUP_COUNT; ++g) {
    if (header.group_sizes[g] == 0) continue;
    out += " " + std::to_string(g) + "=" + std::to_string(header.group_sizes[g]);
    any = true;
  }
  out += any ? "\n" : " none\n";
  return out;
}

// Whether `text` holds, outside its commands, a byte that the game reads as a code: such a
// text is shown as the code, which does not compile back to the same pack.
bool has_plain_code_byte(const char* text, const LanguageProperties& lang, Diagnostics& quiet) {
  char param[PARAM_BUFFER_SIZE];
  int32_t argument;
  int32_t case_index;
  for (const char* p = text; *p != '\0';) {
    auto b = static_cast<uint8_t>(*p);
    if (b == '{') {
      if (scan_command(quiet, lang, p, param, argument, case_index) == nullptr) return false;
      continue;
    }
    if ((b >= 0x01 && b <= 0x1F) || (b >= 0x80 && b <= 0x9F)) return true;
    ++p;
  }
  return false;
}

// The texts that a string's record was compiled from, when the pack holds exactly what the
// sources compile to at that id: the translation's pair where it has one, else the master's.
struct StringSources {
  bool known = false;
  const char* main = nullptr;
  std::vector<const char*> cases;  // in pack order
};

StringSources sources_of(const Run& run, const StringEntry& entry, uint32_t id) {
  StringSources out;
  out.known = true;
  const CaseList* cases = &entry.master_cases;
  out.main = entry.master_text;
  if (!run.translation.strings.empty()) {
    const TranslatedString& own = run.translation.strings[id];
    if (own.text != nullptr || !own.cases.empty()) {
      out.main = own.text;
      cases = &own.cases;
    }
  }
  for (const CaseVariant& variant : *cases) out.cases.push_back(variant.text);
  return out;
}

// Where the names of a dump come from, and why some are missing.
struct Naming {
  const Master* master = nullptr;  // with the pack's version
  const Run* language = nullptr;   // the file argument's run, or the master's
  bool file_used = false;          // genders and the file's own cases are named
  std::string made_bytes;          // what the sources compile to, when they do
  PackLayout made;

  // The record of `id` that the sources compile to; the records are in id order.
  const PackRecord* made_record(uint32_t id) const {
    auto it = std::lower_bound(made.records.begin(), made.records.end(), id,
                               [](const PackRecord& r, uint32_t want) { return r.id < want; });
    return it != made.records.end() && it->id == id ? &*it : nullptr;
  }
};

void choose_names(const Options& options, const PackSources* sources,
                  const PackHeaderFields& header, Naming& naming, Diagnostics& diag) {
  const char* master_file = MASTER_FILE;
  if (sources == nullptr || !sources->master_found) {
    diag.report_warning("there is no %s: ids are shown without names", master_file);
    return;
  }
  if (sources->master() == nullptr) {
    diag.report_warning("%s does not compile: ids are shown without names", master_file);
    return;
  }
  if (sources->master()->version_hash != header.version) {
    diag.report_warning(
        "the pack has version 0x%X, but %s has version 0x%X: ids are shown "
        "without names",
        header.version, master_file, sources->master()->version_hash);
    return;
  }
  naming.master = sources->master();
  naming.language = sources->language_run();
  if (sources->file_given) {
    naming.file_used = sources->file_read;
    if (!sources->file_read) {
      diag.report_warning("%s cannot be read: its genders and cases are shown by number",
                          options.translation_file.c_str());
    }
  }
  // Compare with what the sources compile to, to know which texts a record was made from.
  bool made = sources->file_given ? sources->file_compiles : sources->master_compiles;
  if (!made) return;
  naming.made_bytes = sources->file_given ? sources->file_pack : sources->master_pack;
  Diagnostics quiet;
  std::string ignored;
  quiet.capture = &ignored;
  naming.made = read_pack_layout(naming.made_bytes, quiet);
}

void put_line(std::string& out, bool exact, const std::string& head, const std::string& text) {
  if (!exact) out += "! ";
  out += head;
  out += ':';
  out += text;
  out += '\n';
}

}  // namespace

std::string dump_text(const Options& options, std::string_view bytes, const PackSources* sources,
                      Diagnostics& diag) {
  PackLayout layout = read_pack_layout(bytes, diag);
  if (!layout.has_header) return "";
  const PackHeaderFields& header = layout.header;
  Naming naming;
  choose_names(options, sources, header, naming, diag);

  std::string out = header_lines(header);
  out += "master: " + (naming.master != nullptr ? std::string(MASTER_FILE) : "none") + "\n";
  if (!options.translation_file.empty()) {
    out += "file: " + (naming.file_used ? options.translation_file : "none") + "\n";
  }
  out += "\n";

  TextNames names;
  names.lang = naming.language != nullptr ? &naming.language->lang : nullptr;
  names.genders_known = naming.file_used;
  names.plural_form = header.plural_form;
  CommandSignature signature;
  Diagnostics quiet;  // the sources compiled, so nothing they say here is news
  std::string ignored;
  quiet.capture = &ignored;

  for (const PackRecord& record : layout.records) {
    const StringEntry* entry =
        naming.master != nullptr ? naming.master->table.slots[record.id] : nullptr;
    if (entry == nullptr && record.body.empty()) continue;
    DecodedBody body = decode_body(record.body, record.id, record.offset, diag);

    StringSources made;
    names.signature = nullptr;
    if (entry != nullptr) {
      try {
        extract_signature(quiet, *names.lang, signature, entry->master_text);
        names.signature = &signature;
        const PackRecord* compiled = naming.made_record(record.id);
        if (compiled != nullptr && compiled->body == record.body) {
          made = sources_of(*naming.language, *entry, record.id);
        }
      } catch (const FatalError&) {
        // No pack can be made from such a master text; its record is shown without one.
      }
    }
    // A text the record was compiled from scans as it did then.
    auto plain_code_byte = [&](const char* text) {
      return made.known && text != nullptr &&
             has_plain_code_byte(text, naming.language->lang, quiet);
    };

    std::string head = hex_id(record.id);
    if (entry != nullptr) head += std::string(" ") + entry->name;
    ShownText main = show_text(body.main, names);
    if (body.todo_before_cases) {
      // -t puts the mark in front of the case table; compiled, it would follow the table.
      main.text = TODO_MARK + main.text;
      main.exact = false;
    }
    put_line(out, main.exact && !plain_code_byte(made.main), head, main.text);
    // The pack keeps variants newest first; a language file defines them oldest first.
    for (size_t k = body.cases.size(); k-- > 0;) {
      const CaseText& variant = body.cases[k];
      ShownText shown = show_text(variant.pieces, names);
      std::string label = case_line_label(variant.case_index, names.lang, shown.exact);
      if (k < made.cases.size() && plain_code_byte(made.cases[k])) shown.exact = false;
      put_line(out, shown.exact, head + "." + label, shown.text);
    }
  }
  return out;
}

int dump_pack(const Options& options) {
  Diagnostics diag;
  std::string bytes;
  if (!read_requested_pack(options, options.dump_pack, diag, bytes)) return 1;
  std::unique_ptr<PackSources> sources = compile_sources(options);
  std::string text = dump_text(options, bytes, sources.get(), diag);
  std::fwrite(text.data(), 1, text.size(), stdout);
  return diag.error_count != 0 ? 1 : 0;
}

}  // namespace lexicomp
