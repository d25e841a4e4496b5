/*
 * Stores entries so that they can be reached by id through the slots and by name through bucket
 * chains. The chains hold ids, not pointers, so a name lookup goes back through the slots at each
 * step.
 */
#include "source/string_table.h"

#include <cstring>

namespace lexicomp {

uint32_t hash_name(const char* name) {
  uint32_t h = 0;
  for (const char* p = name; *p != '\0'; ++p) {
    // For "AB", 65 rotated by 3 bits is 520, and 520 ^ 66 gives bucket 586.
    h = (h << 3) | (h >> 29);
    h ^= static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(*p)));
  }
  return h % BUCKET_COUNT;
}

namespace {

void link_into(StringTable& table, StringEntry& entry, uint32_t bucket) {
  uint16_t& head = table.name_index[bucket];
  entry.hash_link = head;
  // Id 0 is stored as 1, leaving 0 to end a chain; id 65535 would wrap to 0.
  head = static_cast<uint16_t>(entry.id + 1);
}

}  // namespace

void link_name(StringTable& table, StringEntry& entry) {
  link_into(table, entry, hash_name(entry.name));
}

StringEntry& add_string(StringTable& table, uint32_t id, const char* name) {
  return add_string(table, id, name, hash_name(name));
}

StringEntry& add_string(StringTable& table, uint32_t id, const char* name, uint32_t bucket) {
  StringEntry& entry = table.entries.emplace_back();
  entry.id = static_cast<uint16_t>(id);
  entry.name = name;
  table.slots[id] = &entry;
  link_into(table, entry, bucket);
  uint16_t& extent = table.extents[id / GROUP_SIZE];
  // Id 0x800 is position 0 of group 1 and gives extent 1.
  if (id % GROUP_SIZE >= extent) extent = static_cast<uint16_t>(id % GROUP_SIZE + 1);
  return entry;
}

const StringEntry* find_string(const StringTable& table, const char* name) {
  return find_string(table, name, hash_name(name));
}

const StringEntry* find_string(const StringTable& table, const char* name, uint32_t bucket) {
  for (uint32_t k = table.name_index[bucket]; k != 0;) {
    const StringEntry* entry = table.slots[k - 1];
    if (std::strcmp(entry->name, name) == 0) return entry;
    k = entry->hash_link;
  }
  return nullptr;
}

uint32_t group_extent(const StringTable& table, uint32_t group) { return table.extents[group]; }

}  // namespace lexicomp
