#include "output/header_writer.h"

#include <cstdio>
#include <cstring>

#include "output/output_file.h"

namespace lexicomp {
namespace {

void append_hex(std::string& out, uint32_t value) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "0x%X", value);
  out += digits;
}

}  // namespace

std::string header_text(const StringTable& table, uint32_t version_hash) {
  std::string out = "enum {";
  uint32_t open_group = 0;
  bool block_has_name = false;
  uint32_t previous_id = 0;
  for_each_string(table, [&](uint32_t id, const StringEntry& entry) {
    uint32_t group = id / GROUP_SIZE;
    if (group != open_group) {
      out += "};\n\nenum {";
      open_group = group;
      block_has_name = false;
    }
    if (block_has_name && previous_id + 1 == id) {
      out += '\t';
      out += entry.name;
      out += ",\n";
    } else {
      // The line end in front leaves a blank line after a gap.
      out += "\n\t";
      out += entry.name;
      out += " = ";
      append_hex(out, id);
      out += ",\n";
    }
    block_has_name = true;
    previous_id = id;
  });
  out +=
      "};\n"
      "\nenum {\n"
      "\tLANGUAGE_PACK_IDENT = 0x474E414C, // Big Endian value for 'LANG' (LE is 0x 4C 41 4E "
      "47)\n"
      "\tLANGUAGE_PACK_VERSION = ";
  append_hex(out, version_hash);
  out += ",\n};\n";
  return out;
}

bool same_file_contents(Diagnostics& diag, const std::string& new_path,
                        const std::string& existing_path) {
  std::FILE* existing = std::fopen(existing_path.c_str(), "rb");
  if (existing == nullptr) return false;
  std::FILE* fresh = std::fopen(new_path.c_str(), "rb");
  if (fresh == nullptr) {
    std::fclose(existing);
    diag.report_fatal("can't open %s", new_path.c_str());
  }
  char fresh_chunk[4096];
  char existing_chunk[4096];
  bool same;
  for (;;) {
    size_t count = std::fread(fresh_chunk, 1, sizeof fresh_chunk, fresh);
    size_t existing_count = std::fread(existing_chunk, 1, sizeof existing_chunk, existing);
    if (count != existing_count || std::memcmp(fresh_chunk, existing_chunk, count) != 0) {
      same = false;
      break;
    }
    if (count == 0) {
      // A read error counts as a difference, so the header is rewritten rather than trusted.
      same = !std::ferror(fresh) && !std::ferror(existing);
      break;
    }
  }
  std::fclose(fresh);
  std::fclose(existing);
  return same;
}

void write_header(Run& run, const std::string& path) {
  write_whole_file(run.diag, HEADER_TEMPORARY, header_text(run.table, run.version_hash));
  if (same_file_contents(run.diag, HEADER_TEMPORARY, path)) {
    std::remove(HEADER_TEMPORARY);
    return;
  }
  // Renamed straight over the old header: if that fails, the old one is still there.
  if (std::rename(HEADER_TEMPORARY, path.c_str()) != 0) run.diag.report_fatal("rename() failed");
}

}  // namespace lexicomp
