#include "output/version_hash.h"

#include <cstring>
#include <vector>

#include "base/parallel_thresholds.h"
#include "base/worker_pool.h"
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

namespace {

// Parse the texts of the strings in groups [first, end) and keep the parses in `store`. A
// part touches only its own entries and store, so parts run at once.
void parse_part(StringTable& table, const LanguageProperties& lang, uint32_t first, uint32_t end,
                ParseStore& store) {
  std::vector<ParsedCommand> commands;
  for_each_string_in_groups(table, first, end, [&](uint32_t, StringEntry& entry) {
    entry.parsed = store.keep_main(parse_text(lang, entry.master_text, commands), lang);
    for (CaseVariant& variant : entry.master_cases) {
      variant.parsed = store.keep(parse_text(lang, variant.text, commands), lang);
    }
  });
}

// Parse every master text once, the groups of ids shared out among up to `threads` threads.
void parse_master(Master& master, const LanguageProperties& lang, int32_t threads,
                  WorkerPool* workers) {
  size_t file_bytes = 0;
  for (const TextBuffer& buffer : master.table.text_buffers) file_bytes += buffer.size();
  const GroupStarts starts = share_groups(master.table, threads, file_bytes, PARSE_BYTES_PER_PART);
  master.parsed.resize(starts.size());
  // Running out of memory on any part is the pass's.
  run_parts_or_throw(workers, starts.size(), [&](size_t part) {
    master.parsed[part].reserve(file_bytes / starts.size());
    uint32_t end = part + 1 < starts.size() ? starts[part + 1] : GROUP_COUNT;
    parse_part(master.table, lang, starts[part], end, master.parsed[part]);
  });
}

}  // namespace

void compute_version(Run& run) {
  Diagnostics& diag = run.diag;
  // Lines are set per text below; afterwards messages point where the reader left them.
  Master& master = *run.building;
  ScopedLocation in_master(diag, master.file, diag.current_line);

  // Every master text is parsed here, once, and kept for the passes after this one. A pass
  // run again (a benchmark does) starts from empty stores, not from ones that grow.
  if (!master.parsed.empty()) {
    for_each_string(master.table, [](uint32_t, StringEntry& entry) {
      entry.parsed = nullptr;
      for (CaseVariant& variant : entry.master_cases) variant.parsed = nullptr;
    });
    master.parsed.clear();
  }
  master.refused_ids.clear();
  // The parses are made first, in parallel; the hash and the reports of refused commands
  // follow in id order, as one walk of the texts would meet them.
  parse_master(master, run.lang, run.threads, run.workers);
  std::vector<ParsedCommand> scratch;
  uint32_t h = 0;
  for_each_string(master.table, [&](uint32_t id, StringEntry& entry) {
    h ^= id * ID_MULTIPLIER;
    h = halve(h, TEXT_CONSTANT);
    // The first character stays out; an empty name has none to skip.
    size_t size = name_size(entry);
    if (size != 0) h = mix_span(h, entry.name + 1, size - 1);

    ParsedText parsed = parsed_or_parse(entry.parsed, entry.master_text, run.lang, scratch);
    for (uint32_t i = 0; i < parsed.count; ++i) {
      const ParsedCommand& command = parsed.commands[i];
      if ((row_of(command).flags & UNCOUNTED) != 0) continue;
      h ^= static_cast<uint32_t>(command.row) * POSITION_MULTIPLIER;
      h = halve(h, COMMAND_CONSTANT);
    }
    // Commands behind a refused one do not enter: the walk of the text ends at it.
    diag.current_line = entry.line;
    bool refused = parsed.failure != NO_FAILURE;
    within_text(diag, [&] { report_parse_failure(diag, run.lang, parsed); });
    // Case texts do not enter the hash, but their faults must stop the run before any output.
    for (CaseVariant& variant : entry.master_cases) {
      diag.current_line = variant.line;
      ParsedText case_parsed = parsed_or_parse(variant.parsed, variant.text, run.lang, scratch);
      refused = refused || case_parsed.failure != NO_FAILURE;
      within_text(diag, [&] { report_parse_failure(diag, run.lang, case_parsed); });
    }
    if (refused && diag.keep_going) master.refused_ids.push_back(id);
  });
  master.version_hash = h;
}

}  // namespace lexicomp
