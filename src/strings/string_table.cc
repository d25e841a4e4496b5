#include "strings/string_table.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <random>

namespace lexicomp {

uint32_t hash_name(const char* name) {
  uint32_t h = 0;
  for (const char* p = name; *p != '\0'; ++p) {
    h = (h << 3) | (h >> 29);
    h ^= static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(*p)));
  }
  return h % BUCKET_COUNT;
}

namespace {

// The positions of a new table's name index.
constexpr uint32_t FIRST_INDEX_SIZE = 16;

struct SipState {
  uint64_t v0, v1, v2, v3;
};

[[gnu::always_inline]] inline void sip_round(SipState& s) {
  s.v0 += s.v1;
  s.v1 = std::rotl(s.v1, 13);
  s.v1 ^= s.v0;
  s.v0 = std::rotl(s.v0, 32);
  s.v2 += s.v3;
  s.v3 = std::rotl(s.v3, 16);
  s.v3 ^= s.v2;
  s.v0 += s.v3;
  s.v3 = std::rotl(s.v3, 21);
  s.v3 ^= s.v0;
  s.v2 += s.v1;
  s.v1 = std::rotl(s.v1, 17);
  s.v1 ^= s.v2;
  s.v2 = std::rotl(s.v2, 32);
}

[[gnu::always_inline]] inline void sip_compress(SipState& s, uint64_t word) {
  s.v3 ^= word;
  sip_round(s);
  s.v0 ^= word;
}

// SipHash reads its words little-endian, whatever the host.
template <size_t N>
[[gnu::always_inline]] inline uint64_t load_le(const unsigned char* p) {
  uint64_t word = 0;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&word, p, N);
  } else {
    for (size_t i = 0; i < N; ++i) word |= uint64_t{p[i]} << (8 * i);
  }
  return word;
}

// The body of sip_hash_1_3, whole in each of its callers, as are its parts. The reader's loop
// hashes every name through index_hash(name, size), which the compiler inlines there only
// while that has no other caller.
[[gnu::always_inline]] inline uint64_t sip_hash(uint64_t k0, uint64_t k1, const char* bytes,
                                                size_t size) {
  SipState s{k0 ^ 0x736f6d6570736575, k1 ^ 0x646f72616e646f6d, k0 ^ 0x6c7967656e657261,
             k1 ^ 0x7465646279746573};
  const auto* p = reinterpret_cast<const unsigned char*>(bytes);
  const unsigned char* whole_end = p + (size & ~size_t{7});
  for (; p != whole_end; p += 8) sip_compress(s, load_le<8>(p));
  // The last word holds the leftover bytes and, in its top byte, the size modulo 256. The
  // leftovers are read in loads that may overlap, which OR equal bytes into one place.
  size_t rest = size & 7;
  uint64_t last = uint64_t{size & 0xFF} << 56;
  if (rest >= 4) {
    last |= load_le<4>(p) | load_le<4>(p + rest - 4) << (8 * (rest - 4));
  } else if (rest > 0) {
    last |= uint64_t{p[0]} | uint64_t{p[rest / 2]} << (8 * (rest / 2)) |
            uint64_t{p[rest - 1]} << (8 * (rest - 1));
  }
  sip_compress(s, last);
  s.v2 ^= 0xFF;
  for (int i = 0; i < 3; ++i) sip_round(s);
  return s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
}

struct SipKey {
  uint64_t k0, k1;
};

// A function-local static, so no other static initialiser can hash with a key not yet drawn.
const SipKey& index_key() {
  static const SipKey key = [] {
    std::random_device source;
    auto draw = [&source] { return (uint64_t{source()} << 32) ^ source(); };
    SipKey drawn;
    drawn.k0 = draw();
    drawn.k1 = draw();
    return drawn;
  }();
  return key;
}

// Probes stop at the first empty position, so the entry goes to the first one on its way.
void link_into(StringTable& table, StringEntry& entry, uint64_t hash) {
  uint32_t* index = table.name_index.data();
  const uint32_t mask = table.index_mask;
  uint32_t position = hash & mask;
  while (index[position] != 0) position = (position + 1) & mask;
  index[position] = index_tag(hash) << 16 | (entry.id + 1u);
}

// The positions that keep `count` names at most half of them used.
uint32_t index_size_for(size_t count) {
  size_t size = FIRST_INDEX_SIZE;
  while (size < 2 * count && size < NAME_INDEX_SIZE) size *= 2;
  return static_cast<uint32_t>(size);
}

// A name's position hangs on the size, so every name is placed again. The hash is taken
// with its own strlen: another caller of the sized one would keep the compiler from inlining
// it into the reader's loop.
void resize_index(StringTable& table, uint32_t size) {
  table.name_index.assign(size, 0);
  table.index_mask = size - 1;
  table.index_room = size / 2;
  for_each_string(table, [&table](uint32_t, StringEntry& entry) {
    link_into(table, entry, index_hash(entry.name));
  });
}

}  // namespace

StringEntry* const EntrySlots::EMPTY_PAGE[PAGE_SIZE] = {};

constinit const std::array<StringEntry**, GROUP_PAGES> EntrySlots::EMPTY_GROUP = [] {
  std::array<StringEntry**, GROUP_PAGES> pages{};
  pages.fill(const_cast<StringEntry**>(EMPTY_PAGE));
  return pages;
}();

StringEntry** EntrySlots::make_page(uint32_t id) {
  StringEntry*** group = groups_[id / GROUP_SIZE];
  if (group == empty_group()) {
    group = directories_.take(GROUP_PAGES);
    std::fill_n(group, GROUP_PAGES, const_cast<StringEntry**>(EMPTY_PAGE));
    groups_[id / GROUP_SIZE] = group;
  }
  StringEntry** made = store_.take(PAGE_SIZE);
  std::fill_n(made, PAGE_SIZE, nullptr);
  group[id / PAGE_SIZE % GROUP_PAGES] = made;
  ++page_count_;
  return made;
}

StringTable::StringTable() { resize_index(*this, FIRST_INDEX_SIZE); }

void reserve_strings(StringTable& table, size_t count) {
  uint32_t size = index_size_for(std::max<size_t>(count, table.entry_count));
  if (size > table.index_mask + 1) resize_index(table, size);
}

uint64_t sip_hash_1_3(uint64_t k0, uint64_t k1, const char* bytes, size_t size) {
  return sip_hash(k0, k1, bytes, size);
}

uint64_t index_hash(const char* name) {
  const SipKey& key = index_key();
  return sip_hash(key.k0, key.k1, name, std::strlen(name));
}

uint64_t index_hash(const char* name, size_t size) {
  const SipKey& key = index_key();
  return sip_hash(key.k0, key.k1, name, size);
}

StringEntry& add_string(StringTable& table, uint32_t id, const char* name) {
  return add_string(table, id, name, index_hash(name));
}

StringEntry& add_string(StringTable& table, uint32_t id, const char* name, uint64_t hash) {
  return *try_add_string(table, id, name, NAME_SIZE_UNKNOWN, hash, NO_POSITION);
}

StringEntry* try_add_string(StringTable& table, uint32_t id, const char* name, size_t size,
                            uint64_t hash, uint32_t position) {
  StringEntry*& slot = table.slots.at(id);
  if (slot != nullptr) return nullptr;
  if (table.entry_count == table.index_room) {
    resize_index(table, index_size_for(table.entry_count + 1));
    position = NO_POSITION;
  }
  StringEntry& entry = *table.entries.take(1);
  ++table.entry_count;
  entry.id = static_cast<uint16_t>(id);
  entry.name = name;
  if (size < NAME_SIZE_UNKNOWN) entry.name_size = static_cast<uint16_t>(size);
  slot = &entry;
  if (position == NO_POSITION) {
    link_into(table, entry, hash);
  } else {
    table.name_index[position] = index_tag(hash) << 16 | (entry.id + 1u);
  }
  uint16_t& extent = table.extents[id / GROUP_SIZE];
  if (id % GROUP_SIZE >= extent) extent = static_cast<uint16_t>(id % GROUP_SIZE + 1);
  return &entry;
}

const StringEntry* find_string(const StringTable& table, const char* name) {
  return find_string(table, name, index_hash(name));
}

const StringEntry* find_string(const StringTable& table, const char* name, uint64_t hash) {
  uint32_t position;
  return find_string(table, name, hash, position);
}

const StringEntry* find_string_near(const StringTable& table, const StringEntry* near,
                                    const char* name, size_t size) {
  // Far enough to pass the few strings a translation leaves out in a row.
  constexpr uint32_t LOOK_AHEAD = 8;
  if (near == nullptr) return nullptr;
  auto named = [name, size](const StringEntry* entry) {
    return entry != nullptr && name_size(*entry) == size &&
           std::memcmp(entry->name, name, size) == 0;
  };
  if (named(near)) return near;
  const uint32_t last = std::min<uint32_t>(near->id + LOOK_AHEAD, SLOT_COUNT - 1);
  for (uint32_t id = near->id + 1; id <= last; ++id) {
    if (named(table.slots[id])) return table.slots[id];
  }
  return nullptr;
}

uint32_t group_extent(const StringTable& table, uint32_t group) { return table.extents[group]; }

GroupStarts share_groups(const StringTable& table, int32_t threads, size_t bytes,
                         size_t bytes_per_part) {
  uint32_t slots = 0;
  uint32_t used_groups = 0;
  for (uint32_t extent : table.extents) {
    slots += extent;
    if (extent != 0) ++used_groups;
  }
  size_t parts =
      std::min({static_cast<size_t>(std::max(threads, 1)),
                static_cast<size_t>(std::max(used_groups, 1u)), 1 + bytes / bytes_per_part});
  GroupStarts starts;
  size_t taken = 0;
  for (uint32_t g = 0; g + 1 < GROUP_COUNT && starts.size() < parts; ++g) {
    taken += table.extents[g];
    if (taken * parts >= size_t{slots} * starts.size()) starts.push_back(g + 1);
  }
  return starts;
}

}  // namespace lexicomp
