/*
 * Checks a language pack in itself, then against the C header, the master file and a translation
 * file, as far as each is there. verify_pack gathers these inputs and makes an exit status of the
 * error count; verify_bytes does the checking on bytes in memory. A failed check is reported and
 * the next still runs, unless what failed is its input: no readable pack header, or a master that
 * does not compile, ends the work.
 */
#include "inspect/pack_verify.h"

#include <charconv>
#include <cstdio>
#include <filesystem>

#include "base/file_bytes.h"
#include "inspect/pack_reader.h"
#include "output/pack_writer.h"

namespace lexicomp {
namespace {

// The hex digits must follow this exact spelling, blanks included. The 0x belongs to it because
// from_chars in base 16 does not accept a prefix.
constexpr std::string_view VERSION_NAME = "LANGUAGE_PACK_VERSION = 0x";

void check_header_file(const Options& options, const PackHeaderFields& header,
                       const std::string& text, Diagnostics& diag) {
  const std::string shown = output_path(options, HEADER_FILE);
  const char* header_file = shown.c_str();
  size_t at = text.find(VERSION_NAME);
  uint32_t version = 0;
  std::from_chars_result read{};
  if (at != std::string::npos) {
    const char* digits = text.data() + at + VERSION_NAME.size();
    read = std::from_chars(digits, text.data() + text.size(), version, 16);
  }
  // A number too large for 32 bits also sets read.ec, so it is reported like a missing one.
  if (at == std::string::npos || read.ec != std::errc()) {
    diag.report_error("%s has no LANGUAGE_PACK_VERSION to compare the version with", header_file);
  } else if (version != header.version) {
    diag.report_error("the pack has version 0x%X, but %s has LANGUAGE_PACK_VERSION 0x%X",
                      header.version, header_file, version);
  }
}

// Every master string needs its record, and a record where the master has no string must be
// empty: a pack of this master has exactly the master's group extents.
void check_master_ids(const PackLayout& layout, const Master& master, Diagnostics& diag) {
  const StringTable& table = master.table;
  for (uint32_t g = 0; g < GROUP_COUNT; ++g) {
    uint32_t has = layout.header.group_sizes[g];
    uint32_t needs = group_extent(table, g);
    if (has < needs) {
      // The loop ends inside the group: needs > has means a string stands at or behind `first`.
      // With strings at ids 0 and 3 and 3 records, it stops at once on id 3.
      uint32_t first = g * GROUP_SIZE + has;
      while (table.slots[first] == nullptr) ++first;
      diag.report_error(
          "group %u has %u records, but the master's strings in it need %u: the first without "
          "its record is id 0x%04X (%s)",
          g, has, needs, first, table.slots[first]->name);
    } else if (has > needs) {
      diag.report_error("group %u has %u records, but the master's strings in it need %u", g, has,
                        needs);
    }
  }
  for (const PackRecord& record : layout.records) {
    // Empty records at unused ids are normal: they fill the gaps below a group's last string.
    if (!record.body.empty() && table.slots[record.id] == nullptr) {
      diag.report_error("id 0x%04X has a text, but the master has no string there", record.id);
    }
  }
}

const char* header_difference(const PackHeaderFields& have, const PackHeaderFields& want) {
  if (have.ident != want.ident) return "ident";
  if (have.version != want.version) return "version";
  if (have.lang_name != want.lang_name) return "name";
  if (have.own_name != want.own_name) return "own name";
  if (have.iso_code != want.iso_code) return "ISO code";
  for (uint32_t g = 0; g < GROUP_COUNT; ++g) {
    if (have.group_sizes[g] != want.group_sizes[g]) return "group sizes";
  }
  if (have.plural_form != want.plural_form) return "plural form";
  // Null means that the decoded fields agree; the raw header bytes may still differ.
  return nullptr;
}

// Where `bytes` first differs from the pack `expected`, which is sound.
std::string first_difference(std::string_view bytes, const std::string& expected,
                             const Master& master) {
  // verify_bytes has already reported the layout errors of `bytes`, so this second reading keeps
  // its messages to itself.
  Diagnostics quiet;
  std::string ignored;
  quiet.capture = &ignored;
  PackLayout have = read_pack_layout(bytes, quiet);
  PackLayout want = read_pack_layout(expected, quiet);
  if (!have.has_header) return "in the header";
  if (const char* field = header_difference(have.header, want.header)) {
    return std::string("in the header's ") + field;
  }
  if (bytes.compare(0, PACK_HEADER_SIZE, expected, 0, PACK_HEADER_SIZE) != 0) {
    return "in the header's unused bytes";
  }
  for (size_t i = 0; i < want.records.size(); ++i) {
    // A damaged pack may yield fewer records than its header promises; the first one missing
    // counts as the difference.
    if (i < have.records.size() && have.records[i].body == want.records[i].body) continue;
    uint32_t id = want.records[i].id;
    char at[32];
    std::snprintf(at, sizeof at, "at id 0x%04X", id);
    const StringEntry* entry = master.table.slots[id];
    return entry != nullptr ? at + std::string(" (") + entry->name + ")" : at;
  }
  // All wanted records match, so the difference lies in the case tables or the length.
  return "behind the last record";
}

}  // namespace

void verify_bytes(const Options& options, std::string_view bytes, const PackSources* sources,
                  const std::string* header_text, Diagnostics& diag) {
  PackLayout layout = read_pack_layout(bytes, diag);
  if (!layout.has_header) return;
  for (const PackRecord& record : layout.records) {
    // Decoded for its errors alone. The record's offset lets a message give the place in the pack,
    // not in the text.
    decode_body(record.body, record.id, record.offset, diag);
  }
  const PackHeaderFields& header = layout.header;
  if (header_text != nullptr) check_header_file(options, header, *header_text, diag);

  // A file argument without a master goes on, to be reported below as a master that does not
  // compile.
  if (sources == nullptr || (!sources->master_found && !sources->file_given)) return;
  const char* master_file = MASTER_FILE;
  const Master* master = sources->master();
  if (master == nullptr) {
    diag.print_formatted(sources->messages);
    diag.report_error("%s does not compile, so the pack cannot be checked against it", master_file);
    return;
  }
  // Ids are checked only under the same version, since another master may give them to other
  // strings. The comparison with the file below runs either way.
  if (master->version_hash != header.version) {
    diag.report_error(
        "the pack has version 0x%X, but %s has version 0x%X: it was made from "
        "another master file",
        header.version, master_file, master->version_hash);
  } else {
    check_master_ids(layout, *master, diag);
  }

  if (!sources->file_given) return;
  const char* file = options.translation_file.c_str();
  if (!sources->file_compiles) {
    diag.print_formatted(sources->messages);
    diag.report_error("%s does not compile, so the pack cannot be compared with it", file);
  } else if (bytes != sources->file_pack) {
    // The byte comparison above decides; first_difference just words the result.
    diag.report_error("the pack is not what %s compiles to now: the first difference is %s", file,
                      first_difference(bytes, sources->file_pack, *master).c_str());
  }
}

int verify_pack(const Options& options) {
  Diagnostics diag;
  std::string bytes;
  if (!read_requested_pack(options, options.verify_pack, diag, bytes)) return 1;
  const std::string header_file = output_path(options, HEADER_FILE);
  std::string header_text;
  std::error_code error;
  // With the error_code overload a failing lookup gives false instead of throwing, and the header
  // then counts as absent.
  bool has_header = std::filesystem::exists(header_file, error);
  if (has_header) {
    FileBytes header = read_file_bytes(header_file);
    header_text.assign(header.buffer.c_str(), header.buffer.size());
    if (!header.read) {
      diag.report_error("%s cannot be read", header_file.c_str());
      // The error just reported already makes the status 1; passing the text on would add a second
      // one about a missing version.
      has_header = false;
    }
  }
  std::unique_ptr<PackSources> sources = compile_sources(options);
  verify_bytes(options, bytes, sources.get(), has_header ? &header_text : nullptr, diag);
  return diag.error_count != 0 ? 1 : 0;
}

}  // namespace lexicomp
