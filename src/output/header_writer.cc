#include "output/header_writer.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "base/output_file.h"

namespace lexicomp {
namespace {

void append_hex(std::string& out, uint32_t value) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "0x%X", value);
  out += digits;
}

}  // namespace

std::string header_text(const StringTable& table, uint32_t version_hash) {
  // The names are part of the master file, and each line adds at most "\n\t = 0xFFFF,\n" to
  // its name: room for that, reserved once, spares the copies of a doubling buffer (and pages
  // reserved but never written take no memory).
  size_t bound = 256 + GROUP_COUNT * 16;
  for (const TextBuffer& buffer : table.text_buffers) bound += buffer.size();
  bound += size_t{table.entry_count} * 16;
  std::string out;
  out.reserve(bound);
  out += "enum {";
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
    std::string_view name(entry.name, name_size(entry));
    if (block_has_name && previous_id + 1 == id) {
      out += '\t';
      out += name;
      out += ",\n";
    } else {
      // The line end in front leaves a blank line after a gap.
      out += "\n\t";
      out += name;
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

bool file_holds(const std::string& path, const std::string& bytes) {
  std::FILE* existing = std::fopen(path.c_str(), "rb");
  if (existing == nullptr) return false;
  char chunk[65536];
  size_t at = 0;
  bool same = true;
  while (size_t count = std::fread(chunk, 1, sizeof chunk, existing)) {
    if (count > bytes.size() - at || std::memcmp(chunk, bytes.data() + at, count) != 0) {
      same = false;
      break;
    }
    at += count;
  }
  same = same && at == bytes.size() && !std::ferror(existing);
  std::fclose(existing);
  return same;
}

namespace {

// Whether `path` is still the file `fd` was opened on, not one a parallel run put there since.
bool same_file(const char* path, const struct stat& ours) {
  struct stat now;
  return ::lstat(path, &now) == 0 && now.st_dev == ours.st_dev && now.st_ino == ours.st_ino;
}

}  // namespace

// The bytes travel in a file of a unique name that is also linked as tmp.xxx: two runs at once
// may take the name from each other, but each renames only its own complete file.
void write_header(Run& run, const std::string& path, const std::string& temporary) {
  const char* tmp = temporary.c_str();
  Diagnostics& diag = run.diag;
  const std::string text = header_text(run.master->table, run.master->version_hash);
  // The name is fixed, so whatever a previous run or anybody else left there goes first.
  if (std::remove(tmp) != 0 && errno != ENOENT) diag.report_fatal("can't open %s", tmp);
  std::string own;
  int fd = create_temporary(tmp, own);
  if (fd < 0) diag.report_fatal("can't open %s", tmp);
  struct stat ours = {};
  bool identified = ::fstat(fd, &ours) == 0;
  if (!write_and_close(fd, text) || !identified) {
    ::unlink(own.c_str());
    diag.report_fatal("can't write %s", tmp);
  }
  // link() creates the name exclusively and never follows what stands there.
  if (::link(own.c_str(), tmp) != 0) {
    int link_error = errno;
    ::unlink(own.c_str());
    // Taken between the removal and now: another run is writing its header.
    if (link_error == EEXIST) diag.report_fatal("can't write %s", tmp);
    diag.report_fatal("can't open %s", tmp);
  }
  auto drop_tmp_name = [&] {
    if (same_file(tmp, ours)) ::unlink(tmp);
  };
  if (file_holds(path, text)) {
    ::unlink(own.c_str());
    drop_tmp_name();
    return;
  }
  // Renamed straight over the old header: if that fails, the old one is still there, and the
  // new one stays in tmp.xxx.
  if (!rename_over(own, path)) {
    ::unlink(own.c_str());
    diag.report_fatal("rename() failed");
  }
  drop_tmp_name();
}

}  // namespace lexicomp
