#include "output/version_hash.h"

#include <cstring>
#include <vector>

#include "markup/parsed_text.h"
#include "markup/scanner.h"

namespace lexicomp {
namespace {

constexpr uint32_t ID_MULTIPLIER = 0x717239;
constexpr uint32_t TEXT_CONSTANT = 0xDEADBEEF;
constexpr uint32_t POSITION_MULTIPLIER = 0x1234567;
constexpr uint32_t COMMAND_CONSTANT = 0x0F00BAA4;

constexpr uint32_t halve(uint32_t h, uint32_t constant) {
  return (h & 1) != 0 ? (h >> 1) ^ constant : h >> 1;
}

// One byte's step: rotate, xor the sign-widened byte, halve.
constexpr uint32_t mix_byte(uint32_t h, char byte) {
  h = (h << 3) | (h >> 29);
  h ^= static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(byte)));
  return halve(h, TEXT_CONSTANT);
}

// Rotating, xor and halving are all linear over the bits, so `Size` steps at once are h run
// through a fixed linear map, xor a term for each of the bytes by its place. Both come from
// tables: the map byte by byte of h, the terms byte by byte of the text.
template <size_t Size>
struct BlockTables {
  uint32_t of_hash[4][256] = {};     // the map of h, by each of h's bytes
  uint32_t of_byte[Size][256] = {};  // the term of a byte, by its place in the block
  constexpr BlockTables() {
    for (uint32_t v = 0; v < 256; ++v) {
      for (int k = 0; k < 4; ++k) {
        // A byte of h alone, through the steps of zero bytes.
        uint32_t h = v << (8 * k);
        for (size_t i = 0; i < Size; ++i) h = mix_byte(h, 0);
        of_hash[k][v] = h;
      }
      for (size_t place = 0; place < Size; ++place) {
        // From h = 0, this byte at its place and zero bytes around it.
        uint32_t h = 0;
        for (size_t i = 0; i < Size; ++i) h = mix_byte(h, i == place ? static_cast<char>(v) : 0);
        of_byte[place][v] = h;
      }
    }
  }

  uint32_t mix(uint32_t h, const char* bytes) const {
    const auto* b = reinterpret_cast<const unsigned char*>(bytes);
    uint32_t mixed = of_hash[0][h & 0xFF] ^ of_hash[1][(h >> 8) & 0xFF] ^
                     of_hash[2][(h >> 16) & 0xFF] ^ of_hash[3][h >> 24];
    for (size_t i = 0; i < Size; ++i) mixed ^= of_byte[i][b[i]];
    return mixed;
  }
};
constexpr BlockTables<8> eight_bytes;
constexpr BlockTables<4> four_bytes;

uint32_t mix_span(uint32_t h, const char* p, size_t length) {
  // Names run to some twenty characters; their bulk goes eight or four bytes at a time.
  for (; length >= 8; length -= 8, p += 8) h = eight_bytes.mix(h, p);
  if (length >= 4) {
    h = four_bytes.mix(h, p);
    length -= 4;
    p += 4;
  }
  for (; length > 0; --length, ++p) h = mix_byte(h, *p);
  return h;
}

}  // namespace

uint32_t mix_text(uint32_t h, const char* text) { return mix_span(h, text, std::strlen(text)); }

void compute_version(Run& run) {
  Diagnostics& diag = run.diag;
  // Lines are set per text below; afterwards messages point where the reader left them.
  Master& master = *run.building;
  ScopedLocation in_master(diag, master.file, diag.current_line);

  // Every master text is parsed here, once, and kept for the passes after this one. A pass
  // run again (a benchmark does) starts from an empty store, not from one that grows.
  if (!master.parsed.empty()) {
    for_each_string(master.table, [](uint32_t, StringEntry& entry) {
      entry.parsed = nullptr;
      for (CaseVariant& variant : entry.master_cases) variant.parsed = nullptr;
    });
    master.parsed.clear();
  }
  size_t file_bytes = 0;
  for (const TextBuffer& buffer : master.table.text_buffers) file_bytes += buffer.size();
  master.parsed.reserve(file_bytes);
  std::vector<ParsedCommand> commands;
  auto parse = [&](const char* text, int32_t line) {
    ParsedText parsed = parse_text(run.lang, text, commands);
    diag.current_line = line;
    return parsed;
  };
  uint32_t h = 0;
  for_each_string(master.table, [&](uint32_t id, StringEntry& entry) {
    h ^= id * ID_MULTIPLIER;
    h = halve(h, TEXT_CONSTANT);
    // The first character stays out; an empty name has none to skip.
    size_t size = name_size(entry);
    if (size != 0) h = mix_span(h, entry.name + 1, size - 1);

    ParsedText parsed = parse(entry.master_text, entry.line);
    for (uint32_t i = 0; i < parsed.count; ++i) {
      const ParsedCommand& command = parsed.commands[i];
      if ((row_of(command).flags & UNCOUNTED) != 0) continue;
      h ^= static_cast<uint32_t>(command.row) * POSITION_MULTIPLIER;
      h = halve(h, COMMAND_CONSTANT);
    }
    // Commands behind a refused one do not enter: the walk of the text ends at it.
    report_parse_failure(diag, run.lang, parsed);
    entry.parsed = master.parsed.keep_main(parsed, run.lang);
    // Case texts do not enter the hash, but their faults must stop the run before any output.
    for (CaseVariant& variant : entry.master_cases) {
      ParsedText case_parsed = parse(variant.text, variant.line);
      report_parse_failure(diag, run.lang, case_parsed);
      variant.parsed = master.parsed.keep(case_parsed, run.lang);
    }
  });
  master.version_hash = h;
}

}  // namespace lexicomp
