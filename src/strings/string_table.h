#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <forward_list>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "base/text_buffer.h"

namespace lexicomp {

// Texts and names are zero-terminated and live in the table's text buffers, which are never
// changed or released while the table exists.

struct KeptText;

// One text of a string for one grammatical case. `line` is where it was defined, so later
// passes can point their messages at it.
struct CaseVariant {
  int32_t case_index = 0;
  const char* text = "";
  int32_t line = 0;
  const KeptText* parsed = nullptr;  // the text's commands, once a pass has kept them
};

// Case lists are newest first: every new variant goes to the head.
using CaseList = std::forward_list<CaseVariant>;

inline constexpr uint16_t NAME_SIZE_UNKNOWN = UINT16_MAX;

struct StringEntry {
  const char* name = "";
  const char* master_text = "";
  uint16_t id = 0;
  uint16_t name_size = NAME_SIZE_UNKNOWN;  // strlen(name) where known and below this mark
  int32_t line = 0;                        // line of the master definition
  CaseList master_cases;
  const KeptText* parsed = nullptr;  // master_text's commands, kept by the version pass
};

inline constexpr uint32_t SLOT_COUNT = 65536;
inline constexpr uint32_t GROUP_SIZE = 2048;
inline constexpr uint32_t GROUP_COUNT = SLOT_COUNT / GROUP_SIZE;
// The range of hash_name.
inline constexpr uint32_t BUCKET_COUNT = 32767;
// The highest id whose id + 1 still fits the 16 bits a position of the name index keeps for it.
inline constexpr uint32_t MAX_STRING_ID = 65534;
// The most positions the name index grows to: twice the most names there can be. The index is
// never more than half full, so a probe meets an empty position after a few steps and always
// meets one in the end.
inline constexpr uint32_t NAME_INDEX_SIZE = 131072;
static_assert(NAME_INDEX_SIZE >= 2 * (MAX_STRING_ID + 1));
static_assert((NAME_INDEX_SIZE & (NAME_INDEX_SIZE - 1)) == 0, "probes wrap with a mask");

// Ids per page of the slots.
inline constexpr uint32_t PAGE_SIZE = 64;
inline constexpr uint32_t PAGE_COUNT = SLOT_COUNT / PAGE_SIZE;
// Pages per group: the slots find a page through its group's directory of them.
inline constexpr uint32_t GROUP_PAGES = GROUP_SIZE / PAGE_SIZE;

// Items handed out from blocks that never move, each block twice the one before, from
// `first_block` items up to `largest_block`: what is handed out costs about what it holds, and
// the allocations are few.
template <typename T>
class BlockStore {
 public:
  BlockStore(uint32_t first_block, uint32_t largest_block)
      : first_block_(first_block), largest_block_(largest_block) {}
  // `count` items (at most first_block) in one piece, default-initialised.
  T* take(uint32_t count) {
    if (static_cast<size_t>(end_ - next_) < count) start_block();
    T* items = next_;
    next_ += count;
    return items;
  }

 private:
  void start_block() {
    block_size_ = block_size_ == 0 ? first_block_ : std::min(2 * block_size_, largest_block_);
    next_ = blocks_.emplace_back(new T[block_size_]).get();
    end_ = next_ + block_size_;
  }
  std::vector<std::unique_ptr<T[]>> blocks_;
  T* next_ = nullptr;  // in the last block
  T* end_ = nullptr;
  uint32_t first_block_;
  uint32_t largest_block_;
  uint32_t block_size_ = 0;  // of the last block
};

// The entries by id, in pages of PAGE_SIZE ids, each made for the first string with an id in
// it, found through a directory of its group's pages made with the group's first page: a table
// of a few strings costs a few pages and directories, whatever ids they took. Every page or
// directory not made yet is one shared empty one, so reading any id below SLOT_COUNT is two
// loads through them, without a test. A table of every page was 8 KB to allocate and fill in
// every run, however small: a fifth of the bytes a small run allocated.
class EntrySlots {
 public:
  EntrySlots() { groups_.fill(empty_group()); }
  StringEntry* operator[](uint32_t id) const { return page_of(id)[id % PAGE_SIZE]; }
  // The page of ids from `first` (a multiple of PAGE_SIZE), or nullptr when none is used.
  StringEntry* const* page(uint32_t first) const {
    StringEntry* const* page = page_of(first);
    return page == EMPTY_PAGE ? nullptr : page;
  }
  // How many pages are made.
  uint32_t page_count() const { return page_count_; }
  // The slot of `id`, below SLOT_COUNT, on a page made for it if it had none.
  StringEntry*& at(uint32_t id) {
    StringEntry** page = page_of(id);
    if (page == EMPTY_PAGE) page = make_page(id);
    return page[id % PAGE_SIZE];
  }

 private:
  StringEntry** page_of(uint32_t id) const {
    return groups_[id / GROUP_SIZE][id / PAGE_SIZE % GROUP_PAGES];
  }
  // Never written: `at` makes a page and a directory of its own first.
  static StringEntry* const EMPTY_PAGE[PAGE_SIZE];
  static const std::array<StringEntry**, GROUP_PAGES> EMPTY_GROUP;  // all EMPTY_PAGE
  static StringEntry*** empty_group() { return const_cast<StringEntry***>(EMPTY_GROUP.data()); }
  StringEntry** make_page(uint32_t id);
  std::array<StringEntry***, GROUP_COUNT> groups_;
  BlockStore<StringEntry**> directories_{4 * GROUP_PAGES, PAGE_COUNT};
  BlockStore<StringEntry*> store_{PAGE_SIZE, 64 * PAGE_SIZE};
  uint32_t page_count_ = 0;
};

// Entries by id, and an index by name: open addressing with linear probing from
// index_hash(name). A position holds id + 1 in its low 16 bits (0 when empty) and the top 16 bits
// of the name's hash above them, so a probe passes other names without reading them. The hash
// is keyed per process, so no file can choose names that pile up in one run of positions.
// Entries are never removed, so each group's extent only grows and is kept as they come.
struct StringTable {
  StringTable();
  EntrySlots slots;
  // A power of two of positions, at most half of them used: a few at first, then sized by
  // reserve_strings or doubled as names come, every name placed again.
  std::vector<uint32_t> name_index;
  uint32_t index_mask = 0;  // name_index.size() - 1
  uint32_t index_room = 0;  // the names it takes before it is doubled
  std::array<uint16_t, GROUP_COUNT> extents{};
  // Own what the slots point at, so that a small table costs no more than its strings and a
  // large one an allocation per 1024 strings rather than one per dozen.
  BlockStore<StringEntry> entries{16, 1024};
  uint32_t entry_count = 0;
  // The language files' bytes, cut up in place by the reader; names and texts point into them,
  // so a line's texts cost no copy and no allocation of their own. A buffer's bytes stay where
  // they are when the vector moves it.
  std::vector<TextBuffer> text_buffers;
};

// Size the name index for up to `count` names at once, before they come, so that it is never
// doubled and its names never placed again while a file is read.
void reserve_strings(StringTable& table, size_t count);

// Make the entry of `name` in the empty slot `id` (at most MAX_STRING_ID) and index its name,
// which must not be in the table yet. `name` must live as long as the table, as the texts of
// its buffers do.
StringEntry& add_string(StringTable& table, uint32_t id, const char* name);
// The same, with index_hash(name) already known: the reader hashes each name once.
StringEntry& add_string(StringTable& table, uint32_t id, const char* name, uint64_t hash);
// The same unless another entry has `id`: then nullptr, and nothing changes. With the name's
// strlen known too, which the version pass and the header use, and the empty position of the
// name index where find_string(table, name, hash, position) ended, so that the name goes there
// without a probe of its own (NO_POSITION where none is known).
inline constexpr uint32_t NO_POSITION = UINT32_MAX;
StringEntry* try_add_string(StringTable& table, uint32_t id, const char* name, size_t size,
                            uint64_t hash, uint32_t position);

// strlen(entry.name), without a search where the table knows it.
inline size_t name_size(const StringEntry& entry) {
  return entry.name_size != NAME_SIZE_UNKNOWN ? entry.name_size
                                              : std::char_traits<char>::length(entry.name);
}

// The bucket of a name, 0..32766. Bytes are sign-widened, so 0x80..0xFF flip the upper bits.
// Files can make it collide at will, so the name index does not use it.
uint32_t hash_name(const char* name);

// SipHash-1-3 of `size` bytes under the key (k0, k1): without the key, nobody can tell which
// inputs collide.
uint64_t sip_hash_1_3(uint64_t k0, uint64_t k1, const char* bytes, size_t size);

// The name index's hash of a name: SipHash-1-3 under a key drawn from std::random_device on
// first use. That is during the master's reading, before any translation thread starts, and
// the key never changes after, so every thread sees the same hashes.
uint64_t index_hash(const char* name);
// The same for a name of `size` bytes (its strlen), when the caller knows it already.
uint64_t index_hash(const char* name, size_t size);

// The entry with exactly this name, or nullptr. Probes the name index, never the slots, and
// writes nothing: once the master is read, any number of threads may look names up at once.
const StringEntry* find_string(const StringTable& table, const char* name);
// The same, with index_hash(name) already known.
const StringEntry* find_string(const StringTable& table, const char* name, uint64_t hash);
// The hash bits a position keeps beside the id: the top ones, which do not pick the position.
inline uint32_t index_tag(uint64_t hash) { return static_cast<uint32_t>(hash >> 48); }

// The same, leaving in `position` where the probe ended: at the entry, or at the empty
// position that the name takes if it is added before any other name. Here, to be inlined into
// the reader's loop over lines whatever else calls it.
inline const StringEntry* find_string(const StringTable& table, const char* name, uint64_t hash,
                                      uint32_t& position) {
  const uint32_t* index = table.name_index.data();
  const uint32_t mask = table.index_mask;
  uint32_t tag = index_tag(hash);
  for (position = hash & mask;; position = (position + 1) & mask) {
    uint32_t held = index[position];
    if (held == 0) return nullptr;
    if (held >> 16 != tag) continue;
    const StringEntry* entry = table.slots[(held & 0xFFFF) - 1];
    if (std::strcmp(entry->name, name) == 0) return entry;
  }
}

// Ask for the position find_string(table, name, hash) starts at to be fetched into the cache:
// a reader that knows the hashes of the names to come does not wait for each in turn.
inline void prefetch_position(const StringTable& table, uint64_t hash) {
  __builtin_prefetch(table.name_index.data() + (hash & table.index_mask));
}

// The entry named `name` (of strlen `size`) when it is `near` or one of the few ids behind it,
// else nullptr, and find_string must be asked. A translation mostly follows its master's order,
// so its next name is usually there, found without the index's reads all over memory.
const StringEntry* find_string_near(const StringTable& table, const StringEntry* near,
                                    const char* name, size_t size);

// One more than the highest used position in group `group` (0..31); 0 for an empty group.
// Walks in id order need look no further in a group.
uint32_t group_extent(const StringTable& table, uint32_t group);

// The first group of each part of a pass, ascending from group 0; at most a part per group.
// Kept in place: a run's passes mostly have one part, and a vector was an allocation for each.
class GroupStarts {
 public:
  // One part, from group 0.
  GroupStarts() = default;
  size_t size() const { return count_; }
  uint32_t operator[](size_t part) const { return starts_[part]; }
  void push_back(uint32_t group) { starts_[count_++] = group; }

 private:
  std::array<uint32_t, GROUP_COUNT> starts_{};
  uint32_t count_ = 1;
};

// How a pass over the strings is shared out among up to `threads` threads, each with at least
// `bytes_per_part` of the pass's `bytes`: the first group of each part, the parts holding about
// as many slots each, a group never split. One part, from group 0, at the least.
GroupStarts share_groups(const StringTable& table, int32_t threads, size_t bytes,
                         size_t bytes_per_part);

// Call `visit(id, entry)` for every used id of groups [first_group, end_group) in ascending
// order, through the used pages that the groups' extents cover.
template <typename Table, typename Visit>
void visit_groups(Table& table, uint32_t first_group, uint32_t end_group, Visit& visit) {
  // The entries are const when the table is.
  using Entry = std::conditional_t<std::is_const_v<Table>, const StringEntry, StringEntry>;
  for (uint32_t group = first_group; group < end_group; ++group) {
    const uint32_t end = group * GROUP_SIZE + table.extents[group];
    for (uint32_t first = group * GROUP_SIZE; first < end; first += PAGE_SIZE) {
      StringEntry* const* page = table.slots.page(first);
      if (page == nullptr) continue;
      const uint32_t count = std::min(PAGE_SIZE, end - first);
      for (uint32_t p = 0; p < count; ++p) {
        if (Entry* entry = page[p]) visit(first + p, *entry);
      }
    }
  }
}

// Call `visit(id, entry)` for every used id in ascending order.
template <typename Visit>
void for_each_string(const StringTable& table, Visit visit) {
  visit_groups(table, 0, GROUP_COUNT, visit);
}

// The same, for a pass that adds to the entries of a table it builds, over the ids of groups
// [first, end) only.
template <typename Visit>
void for_each_string_in_groups(StringTable& table, uint32_t first_group, uint32_t end_group,
                               Visit visit) {
  visit_groups(table, first_group, end_group, visit);
}

// The same over every id.
template <typename Visit>
void for_each_string(StringTable& table, Visit visit) {
  for_each_string_in_groups(table, 0, GROUP_COUNT, visit);
}

}  // namespace lexicomp
