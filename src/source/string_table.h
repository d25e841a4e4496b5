#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <forward_list>
#include <string>

namespace lexicomp {

// Texts and names are zero-terminated and live in the table's text buffers, which are never
// changed or released while the table exists.

// One text of a string for one grammatical case. `line` is where it was defined, so later
// passes can point their messages at it.
struct CaseVariant {
  int32_t case_index = 0;
  const char* text = "";
  int32_t line = 0;
};

// Case lists are newest first: every new variant goes to the head.
using CaseList = std::forward_list<CaseVariant>;

struct StringEntry {
  const char* name = "";
  const char* master_text = "";
  uint16_t hash_link = 0;  // id + 1 of the next entry in the bucket; 0 ends
  uint16_t id = 0;
  int32_t line = 0;  // line of the master definition
  CaseList master_cases;
};

inline constexpr uint32_t SLOT_COUNT = 65536;
inline constexpr uint32_t GROUP_SIZE = 2048;
inline constexpr uint32_t GROUP_COUNT = SLOT_COUNT / GROUP_SIZE;
inline constexpr uint32_t BUCKET_COUNT = 32767;
// The highest id whose id + 1 still fits a 16-bit bucket head or link.
inline constexpr uint32_t MAX_STRING_ID = 65534;

// Entries by id, and a chained hash index by name whose heads and links hold id + 1.
// Entries are never removed, so each group's extent only grows and is kept as they come.
struct StringTable {
  std::array<StringEntry*, SLOT_COUNT> slots{};
  std::array<uint16_t, BUCKET_COUNT> name_index{};
  std::array<uint16_t, GROUP_COUNT> extents{};
  std::deque<StringEntry> entries;  // owns what the slots point at; a deque never moves them
  // The language files' bytes, cut up in place by the reader; names and texts point into them,
  // so a line's texts cost no copy and no allocation of their own.
  std::deque<std::string> text_buffers;
};

// Make the entry of `name` in the empty slot `id` (at most MAX_STRING_ID) and link its name.
// `name` must live as long as the table, as the texts of its buffers do.
StringEntry& add_string(StringTable& table, uint32_t id, const char* name);
// The same, with hash_name(name) already known: the reader hashes each name once.
StringEntry& add_string(StringTable& table, uint32_t id, const char* name, uint32_t bucket);

// The bucket of a name, 0..32766. Bytes are sign-widened, so 0x80..0xFF flip the upper bits.
uint32_t hash_name(const char* name);

// Put `entry` (already in its slot, with its id set) at the head of its name's bucket chain.
void link_name(StringTable& table, StringEntry& entry);

// The entry with exactly this name, or nullptr. Walks one bucket chain, never the slots.
const StringEntry* find_string(const StringTable& table, const char* name);
// The same, with hash_name(name) already known.
const StringEntry* find_string(const StringTable& table, const char* name, uint32_t bucket);

// One more than the highest used position in group `group` (0..31); 0 for an empty group.
// Walks in id order need look no further in a group.
uint32_t group_extent(const StringTable& table, uint32_t group);

// Call `visit(id, entry)` for every used id in ascending order.
template <typename Visit>
void for_each_string(const StringTable& table, Visit visit) {
  for (uint32_t group = 0; group < GROUP_COUNT; ++group) {
    uint32_t first = group * GROUP_SIZE;
    for (uint32_t id = first; id < first + table.extents[group]; ++id) {
      if (const StringEntry* entry = table.slots[id]) visit(id, *entry);
    }
  }
}

}  // namespace lexicomp
