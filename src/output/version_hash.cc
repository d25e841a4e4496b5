#include "output/version_hash.h"

#include "markup/scanner.h"

namespace lexicomp {
namespace {

constexpr uint32_t ID_MULTIPLIER = 0x717239;
constexpr uint32_t TEXT_CONSTANT = 0xDEADBEEF;
constexpr uint32_t POSITION_MULTIPLIER = 0x1234567;
constexpr uint32_t COMMAND_CONSTANT = 0x0F00BAA4;

uint32_t halve(uint32_t h, uint32_t constant) {
  return (h & 1) != 0 ? (h >> 1) ^ constant : h >> 1;
}

// Call `on_command` for every command of `text` up to the first the scanner yields none for.
template <typename OnCommand>
void walk_commands(Run& run, const char* text, OnCommand on_command) {
  char param[PARAM_BUFFER_SIZE];
  int32_t argument;
  int32_t case_index;
  const char* cursor = text;
  while (const CommandDef* command =
             scan_command(run.diag, run.lang, cursor, param, argument, case_index)) {
    on_command(*command);
  }
}

}  // namespace

uint32_t mix_text(uint32_t h, const char* text) {
  for (const char* p = text; *p != '\0'; ++p) {
    h = (h << 3) | (h >> 29);
    h ^= static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(*p)));
    h = halve(h, TEXT_CONSTANT);
  }
  return h;
}

void compute_version(Run& run) {
  Diagnostics& diag = run.diag;
  // Lines are set per text below; afterwards messages point where the reader left them.
  Master& master = *run.building;
  ScopedLocation in_master(diag, master.file, diag.current_line);

  uint32_t h = 0;
  for_each_string(master.table, [&](uint32_t id, const StringEntry& entry) {
    h ^= id * ID_MULTIPLIER;
    h = halve(h, TEXT_CONSTANT);
    // The first character stays out; an empty name has none to skip.
    if (entry.name[0] != '\0') h = mix_text(h, entry.name + 1);

    diag.current_line = entry.line;
    walk_commands(run, entry.master_text, [&](const CommandDef& command) {
      if ((command.flags & UNCOUNTED) != 0) return;
      h ^= static_cast<uint32_t>(command_position(command)) * POSITION_MULTIPLIER;
      h = halve(h, COMMAND_CONSTANT);
    });
    // Case texts do not enter the hash, but their faults must stop the run before any output.
    for (const CaseVariant& variant : entry.master_cases) {
      diag.current_line = variant.line;
      walk_commands(run, variant.text, [](const CommandDef&) {});
    }
  });
  master.version_hash = h;
}

}  // namespace lexicomp
