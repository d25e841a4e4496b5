#include "strings/string_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <utility>
#include <vector>

#include "testing/test_run.h"

namespace lexicomp {
namespace {

// The table keeps the name's pointer, so `name` must outlive it.
StringEntry& add(StringTable& table, uint32_t id, const char* name) {
  return add_string(table, id, name);
}

TEST(HashName, RotatesAndSignWidens) {
  EXPECT_EQ(0u, hash_name(""));
  EXPECT_EQ(uint32_t{'A'}, hash_name("A"));
  EXPECT_EQ((uint32_t{'A'} << 3 ^ 'B') % BUCKET_COUNT, hash_name("AB"));
  // 0xE9 widens to 0xFFFFFFE9 before the remainder is taken.
  EXPECT_EQ(0xFFFFFFE9u % BUCKET_COUNT, hash_name("\xE9"));
  EXPECT_NE(hash_name("\xE9"), 0xE9u);
}

TEST(HashName, KeepsItsValuesForLongNamesAndHighBytes) {
  // Names past ten bytes turn the rotation over the word's end.
  const struct {
    const char* name;
    uint32_t bucket;
  } cases[] = {
      {"STR_00000", 8059},
      {"na\xEFve", 23073},
      {"SSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSS", 5643},
      {"S0000SSSSSSSSSSSSSSSSSSSSSSSSSSSS1111SSS", 10260},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.bucket, hash_name(c.name));
  }
}

TEST(FindString, EmptyTableFindsNothingAndHasNoExtent) {
  TestRun t;
  EXPECT_EQ(nullptr, find_string(t.table, "STR_A"));
  EXPECT_EQ(nullptr, find_string(t.table, ""));
  for (uint32_t g = 0; g < GROUP_COUNT; ++g) EXPECT_EQ(0u, group_extent(t.table, g));
}

TEST(FindString, FindsEachNameExactlyIncludingBucketMates) {
  TestRun t;
  // Chains are only exercised by names that share a bucket; find some by search.
  std::vector<std::string> mates;
  uint32_t bucket = hash_name("STR_0");
  for (int i = 0; mates.size() < 3 && i < 2000000; ++i) {
    std::string name = "S";
    name += std::to_string(i);
    if (hash_name(name.c_str()) == bucket) mates.push_back(name);
  }
  ASSERT_EQ(3u, mates.size());
  add(t.table, 0, "STR_0");
  for (size_t i = 0; i < mates.size(); ++i) add(t.table, 10 + i, mates[i].c_str());
  add(t.table, 65534, "str_0");  // differs only in letter case
  add(t.table, 40, "");
  add(t.table, 41, "na\xEFve");

  EXPECT_EQ(0, find_string(t.table, "STR_0")->id);
  for (size_t i = 0; i < mates.size(); ++i) {
    SCOPED_TRACE(mates[i]);
    EXPECT_EQ(10 + i, find_string(t.table, mates[i].c_str())->id);
  }
  EXPECT_EQ(65534, find_string(t.table, "str_0")->id);
  EXPECT_EQ(40, find_string(t.table, "")->id);
  EXPECT_EQ(41, find_string(t.table, "na\xEFve")->id);
  EXPECT_EQ(nullptr, find_string(t.table, "Str_0"));
  EXPECT_EQ(nullptr, find_string(t.table, "STR_"));
  // Each name takes one position, which holds id + 1, so id 0 is not mistaken for empty.
  size_t used = 0;
  bool id_0_seen = false;
  for (uint32_t held : t.table.name_index) {
    used += held != 0;
    id_0_seen |= (held & 0xFFFF) == 1;
  }
  EXPECT_EQ(mates.size() + 4, used);
  EXPECT_TRUE(id_0_seen);
}

// Names that all share one hash_name value, made as stress/make_inputs.py makes them: bytes 32
// places apart enter that hash at the same rotation, so flipping bit 0 of both leaves it as it
// was. Bytes above 0x7F are sign-widened alike, so their pairs cancel too.
std::vector<std::string> colliding_names(size_t first, size_t count) {
  std::vector<std::pair<char, char>> pairs;
  for (int a = 0x30; a < 0x7A; a += 2) {
    if (std::isalnum(a) && std::isalnum(a ^ 1)) pairs.emplace_back(a, a ^ 1);
  }
  for (int a = 0xC0; a < 0x100; a += 2) pairs.emplace_back(a, a ^ 1);
  std::vector<std::string> names;
  for (size_t i = first; i < first + count; ++i) {
    std::string name(40, 'S');
    size_t rest = i;
    for (size_t slot = 0; slot < 4; ++slot, rest /= pairs.size()) {
      name[slot + 1] = pairs[rest % pairs.size()].first;
      name[slot + 33] = pairs[rest % pairs.size()].second;
    }
    names.push_back(name);
  }
  return names;
}

// 32 equal bytes of an even bit count (after sign-widening) xor every rotation of themselves
// once, which is zero: appending them leaves hash_name as it was, so these names collide with
// each other and with "", and each is a prefix of the next in its line.
const std::string S32(32, 'S');
const std::string HIGH32(32, '\xC3');

// A name for every id, all colliding under hash_name in two families.
std::vector<std::string> every_id_names() {
  std::vector<std::string> names = {"", S32, S32 + S32, HIGH32, HIGH32 + S32};
  std::vector<std::string> family = colliding_names(0, SLOT_COUNT - 1 - names.size() - 2);
  names.push_back(family[0] + S32);
  names.push_back(family[0] + S32 + HIGH32);
  names.insert(names.end(), family.begin(), family.end());
  return names;
}

TEST(FindString, FindsEveryIdAmongNamesThatAllCollideUnderHashName) {
  std::vector<std::string> names = every_id_names();
  ASSERT_EQ(MAX_STRING_ID + 1, names.size());
  for (size_t id = 0; id < names.size(); ++id) {
    uint32_t family_hash = id < 5 ? hash_name("") : hash_name(names[5].c_str());
    ASSERT_EQ(family_hash, hash_name(names[id].c_str())) << "name " << id;
  }
  TestRun t;
  for (size_t id = 0; id < names.size(); ++id) add(t.table, id, names[id].c_str());

  for (size_t id = 0; id < names.size(); ++id) {
    const StringEntry* found = find_string(t.table, names[id].c_str());
    ASSERT_NE(nullptr, found) << "name " << id;
    ASSERT_EQ(id, found->id) << "name " << id;
  }
  // Never added: later names of the same family, and prefixes and extensions of added ones.
  std::vector<std::string> absent = colliding_names(names.size(), 8);
  absent.insert(absent.end(), {S32 + S32 + S32, std::string(31, 'S'), HIGH32 + HIGH32,
                               names[5].substr(0, 39), names[5] + "S", names[8] + S32, "S"});
  for (const std::string& name : absent) {
    SCOPED_TRACE(testing::Message() << "'" << name << "'");
    EXPECT_EQ(nullptr, find_string(t.table, name.c_str()));
  }
}

// The keyed hash cannot be steered, so the callers' own hash forces one probe run here, which
// starts two positions before the index's end and wraps over it.
TEST(FindString, TellsApartNamesOnOneProbeRun) {
  const uint64_t shared = NAME_INDEX_SIZE - 2;
  const std::string forty(40, 'S');
  const std::string added[] = {"", "S", "SS", forty, forty + "S", "na\xEFve", "na\xEFv", "\xC3"};
  const std::string absent[] = {"SSS", forty + "SS", "na\xEF", "na\xEFvee", "\xC3\xC3", "\x43"};
  TestRun t;
  for (uint32_t id = 0; id < std::size(added); ++id) {
    add_string(t.table, id, added[id].c_str(), shared);
  }
  EXPECT_NE(0, t.table.name_index.back());
  EXPECT_NE(0, t.table.name_index[0]);
  for (uint32_t id = 0; id < std::size(added); ++id) {
    SCOPED_TRACE(testing::Message() << "'" << added[id] << "'");
    const StringEntry* found = find_string(t.table, added[id].c_str(), shared);
    ASSERT_NE(nullptr, found);
    EXPECT_EQ(id, found->id);
  }
  for (const std::string& name : absent) {
    SCOPED_TRACE(testing::Message() << "'" << name << "'");
    EXPECT_EQ(nullptr, find_string(t.table, name.c_str(), shared));
  }
}

// Names that collide under hash_name must not pile up in the index either: with a keyed hash
// they spread over it like any other names, so no entry sits far from where its probe starts.
TEST(FindString, CollidingNamesStayNearTheirProbeStart) {
  std::vector<std::string> names = every_id_names();
  TestRun t;
  for (size_t id = 0; id < names.size(); ++id) add(t.table, id, names[id].c_str());
  ASSERT_EQ(NAME_INDEX_SIZE, t.table.name_index.size());
  uint32_t longest = 0;
  for (uint32_t position = 0; position < NAME_INDEX_SIZE; ++position) {
    uint32_t held = t.table.name_index[position];
    if (held == 0) continue;
    uint32_t start = index_hash(t.table.slots[(held & 0xFFFF) - 1]->name) % NAME_INDEX_SIZE;
    longest = std::max(longest, (position - start) % NAME_INDEX_SIZE);
  }
  // A random hash at half load stays in the tens; one shared start would reach 65534.
  EXPECT_LT(longest, 1000u);
}

// Bytes first, first + 1, ... for `size` bytes.
std::string counting(int first, size_t size) {
  std::string bytes;
  for (size_t i = 0; i < size; ++i) bytes += static_cast<char>(first + i);
  return bytes;
}

TEST(SipHash13, MatchesKnownAnswers) {
  // The zero-key rows are CPython 3.11's hash() of the bytes under PYTHONHASHSEED=0; the others
  // come from a second implementation that matches those and SipHash-2-4's published vectors.
  // Every leftover count 0..7 is here, and a size above 127, which sets the last word's top bit.
  const uint64_t k0 = 0x0706050403020100, k1 = 0x0f0e0d0c0b0a0908;
  const struct {
    uint64_t k0, k1;
    std::string bytes;
    uint64_t hash;
  } cases[] = {
      {0, 0, "STR_00000", 0x7e03864488006203},
      {0, 0, counting(1, 2), 0x1d6b299344bab347},
      {0, 0, counting(1, 3), 0x60ec29c17db287a3},
      {0, 0, counting(1, 5), 0xde682ee70fbebc3f},
      {0, 0, counting(1, 6), 0x12bad75bbd13f182},
      {0, 0, counting(1, 12), 0xb6258cdf4b014d08},
      {0, 0, counting(1, 200), 0xa93926aae8c60ef1},
      {k0, k1, "", 0xabac0158050fc4dc},
      {k0, k1, counting(0, 1), 0xc9f49bf37d57ca93},
      {k0, k1, counting(0, 2), 0x82cb9b024dc7d44d},
      {k0, k1, counting(0, 3), 0x8bf80ab8e7ddf7fb},
      {k0, k1, counting(0, 4), 0xcf75576088d38328},
      {k0, k1, counting(0, 5), 0xdef9d52f49533b67},
      {k0, k1, counting(0, 6), 0xc50d2b50c59f22a7},
      {k0, k1, counting(0, 7), 0xd3927d989bb11140},
      {k0, k1, counting(0, 8), 0x369095118d299a8e},
      {k0, k1, counting(0, 12), 0x78a384b157b4d9a2},
      {k0, k1, counting(0, 15), 0xd320d86d2a519956},
      {k0, k1, "STR_00000", 0x3ef611d4a02f8704},
      {k0, k1, counting(0x80, 17), 0x029b350456de0d86},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bytes.size() << " bytes, k0 " << std::hex << c.k0);
    EXPECT_EQ(c.hash, sip_hash_1_3(c.k0, c.k1, c.bytes.data(), c.bytes.size()));
  }
}

TEST(FindStringNear, FindsOnlyTheExactNameAtOrShortlyBehindTheHint) {
  TestRun t;
  // Ids 10 to 13 used, 14 to 16 free, then 17; the highest id too, for the end of the table.
  const StringEntry& a = add(t.table, 10, "STR_A");
  add(t.table, 11, "STR_AB");
  add(t.table, 12, "STR_");
  add(t.table, 13, "STR_A2");
  add(t.table, 17, "STR_GAP");
  add(t.table, 26, "STR_FAR");
  const StringEntry& last = add(t.table, MAX_STRING_ID, "STR_LAST");
  const struct {
    const char* name;
    uint32_t id;  // 0: not found near the hint
    bool in_table;
  } cases[] = {
      {"STR_A", 10, true},   {"STR_AB", 11, true},  {"STR_", 12, true}, {"STR_A2", 13, true},
      {"STR_GAP", 17, true}, {"STR_FAR", 0, true},  // beyond the look-ahead: the index's
      {"STR_LAST", 0, true}, {"STR_ABC", 0, false}, {"STR", 0, false},  {"", 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const StringEntry* found =
        find_string_near(t.table, &a, c.name, std::char_traits<char>::length(c.name));
    const StringEntry* indexed = find_string(t.table, c.name);
    EXPECT_EQ(c.in_table, indexed != nullptr);
    if (c.id == 0) {
      EXPECT_EQ(nullptr, found);
    } else {
      ASSERT_NE(nullptr, found);
      EXPECT_EQ(c.id, found->id);
      EXPECT_EQ(indexed, found);
    }
  }
  EXPECT_EQ(&last, find_string_near(t.table, &last, "STR_LAST", 8));
  EXPECT_EQ(nullptr, find_string_near(t.table, nullptr, "STR_A", 5));
}

TEST(GroupExtent, IsOneAboveTheHighestUsedPositionOfItsGroup) {
  TestRun t;
  add(t.table, 5, "A");
  EXPECT_EQ(6u, group_extent(t.table, 0));
  add(t.table, 0x7FF, "B");
  add(t.table, 3, "B2");  // a lower id later leaves the extent as it is
  add(t.table, 0x800, "C");
  add(t.table, 31 * GROUP_SIZE + 2047, "D");
  EXPECT_EQ(2048u, group_extent(t.table, 0));
  EXPECT_EQ(1u, group_extent(t.table, 1));
  EXPECT_EQ(0u, group_extent(t.table, 2));
  EXPECT_EQ(2048u, group_extent(t.table, 31));
  std::vector<uint32_t> visited;
  for_each_string(t.table, [&](uint32_t id, const StringEntry& e) {
    EXPECT_EQ(id, e.id);
    visited.push_back(id);
  });
  EXPECT_EQ((std::vector<uint32_t>{3, 5, 0x7FF, 0x800, 31 * GROUP_SIZE + 2047}), visited);
}

// Names "N0", "N1", ... kept alive for a table that points at them.
std::vector<std::string> numbered_names(size_t count) {
  std::vector<std::string> names;
  for (size_t i = 0; i < count; ++i) names.push_back("N" + std::to_string(i));
  return names;
}

TEST(EntrySlots, MakeAPageOnlyWhereAStringIsAndReadEmptyElsewhere) {
  TestRun t;
  const uint32_t ids[] = {5, 6, PAGE_SIZE - 1, 0x7FF, 0x800, MAX_STRING_ID};
  std::vector<std::string> names = numbered_names(std::size(ids));
  std::vector<const StringEntry*> added;
  for (size_t i = 0; i < std::size(ids); ++i)
    added.push_back(&add(t.table, ids[i], names[i].c_str()));
  // 5, 6 and 63 share the first page, 0x7FF and 0x800 lie on either side of a page's end.
  EXPECT_EQ(4u, t.table.slots.page_count());
  for (size_t i = 0; i < std::size(ids); ++i) EXPECT_EQ(added[i], t.table.slots[ids[i]]);
  for (uint32_t id :
       {0u, 4u, 7u, PAGE_SIZE, 0x7FEu, 0x801u, 0x8000u, MAX_STRING_ID - 1, SLOT_COUNT - 1}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(nullptr, t.table.slots[id]);
  }
  EXPECT_EQ(nullptr, t.table.slots.page(PAGE_SIZE));
  ASSERT_NE(nullptr, t.table.slots.page(0));
  EXPECT_EQ(added[0], t.table.slots.page(0)[5]);
  std::vector<uint32_t> visited;
  for_each_string(t.table, [&](uint32_t id, const StringEntry& e) {
    EXPECT_EQ(id, e.id);
    visited.push_back(id);
  });
  EXPECT_EQ(std::vector<uint32_t>(std::begin(ids), std::end(ids)), visited);
}

// A string in every group: each group's directory of pages is made with its first string,
// past the first block of directories, and the groups' pages stay apart.
TEST(EntrySlots, KeepAStringInEveryGroupApart) {
  TestRun t;
  std::vector<std::string> names = numbered_names(GROUP_COUNT);
  for (uint32_t g = 0; g < GROUP_COUNT; ++g) add(t.table, g * GROUP_SIZE + g, names[g].c_str());
  EXPECT_EQ(GROUP_COUNT, t.table.slots.page_count());
  for (uint32_t g = 0; g < GROUP_COUNT; ++g) {
    SCOPED_TRACE(g);
    const uint32_t id = g * GROUP_SIZE + g;
    ASSERT_NE(nullptr, t.table.slots[id]);
    EXPECT_STREQ(names[g].c_str(), t.table.slots[id]->name);
    EXPECT_EQ(nullptr, t.table.slots[id + 1]);
    EXPECT_EQ(nullptr, t.table.slots[g * GROUP_SIZE + PAGE_SIZE]);
  }
}

TEST(AddString, EntriesStayWhereTheyAreAsTheTableGrows) {
  TestRun t;
  // Ids spread over every group, in an order that is not the ids': many pages, many blocks.
  std::vector<std::string> names = numbered_names(5000);
  std::vector<const StringEntry*> added;
  for (size_t i = 0; i < names.size(); ++i) {
    added.push_back(&add(t.table, (i * 7919) % (MAX_STRING_ID + 1), names[i].c_str()));
  }
  for (size_t i = 0; i < names.size(); ++i) {
    SCOPED_TRACE(names[i]);
    ASSERT_EQ(added[i], find_string(t.table, names[i].c_str()));
    ASSERT_EQ(added[i], t.table.slots[added[i]->id]);
  }
  EXPECT_EQ(5000u, t.table.entry_count);
}

// The index doubles as names come, and every name must still be found in its new place.
TEST(NameIndex, GrowsAtHalfFullAndFindsEveryNameAfter) {
  TestRun t;
  EXPECT_EQ(nullptr, find_string(t.table, "N0"));
  std::vector<std::string> names = numbered_names(3000);
  for (size_t i = 0; i < names.size(); ++i) {
    add(t.table, i, names[i].c_str());
    const size_t size = t.table.name_index.size();
    ASSERT_EQ(0u, size & (size - 1)) << "after " << i + 1 << " names";
    ASSERT_LE(2 * (i + 1), size) << "after " << i + 1 << " names";
  }
  EXPECT_GT(65536u, t.table.name_index.size());
  for (size_t i = 0; i < names.size(); ++i)
    ASSERT_EQ(i, find_string(t.table, names[i].c_str())->id);
  for (const char* absent : {"N3000", "N", "N00", "n1", ""})
    EXPECT_EQ(nullptr, find_string(t.table, absent));
}

TEST(NameIndex, ReserveMakesRoomAtOnceAndKeepsTheNamesThere) {
  TestRun t;
  std::vector<std::string> names = numbered_names(1000);
  for (size_t i = 0; i < 10; ++i) add(t.table, i, names[i].c_str());
  reserve_strings(t.table, 1000);
  const size_t reserved = t.table.name_index.size();
  EXPECT_LE(2000u, reserved);
  for (size_t i = 0; i < 10; ++i) ASSERT_EQ(i, find_string(t.table, names[i].c_str())->id);
  for (size_t i = 10; i < names.size(); ++i) add(t.table, i, names[i].c_str());
  EXPECT_EQ(reserved, t.table.name_index.size());
  // A smaller reservation leaves the index as it is; a huge one stops at the largest index.
  reserve_strings(t.table, 5);
  EXPECT_EQ(reserved, t.table.name_index.size());
  reserve_strings(t.table, 1000000);
  EXPECT_EQ(NAME_INDEX_SIZE, t.table.name_index.size());
  for (size_t i = 0; i < names.size(); ++i)
    ASSERT_EQ(i, find_string(t.table, names[i].c_str())->id);
}

// The reader adds a name where its lookup ended, also when that add is the one that doubles
// the index and the position no longer holds.
TEST(TryAddString, TakesTheLookupsPositionOrRefusesATakenId) {
  TestRun t;
  std::vector<std::string> names = numbered_names(40);
  for (size_t i = 0; i < names.size(); ++i) {
    const uint64_t hash = index_hash(names[i].c_str());
    uint32_t position = NO_POSITION;
    ASSERT_EQ(nullptr, find_string(t.table, names[i].c_str(), hash, position));
    const bool doubles = t.table.entry_count == t.table.index_room;
    StringEntry* created =
        try_add_string(t.table, i, names[i].c_str(), names[i].size(), hash, position);
    ASSERT_NE(nullptr, created);
    EXPECT_EQ(names[i].size(), name_size(*created));
    if (!doubles) {
      EXPECT_EQ(i + 1, t.table.name_index[position] & 0xFFFF);
    }
    for (size_t j = 0; j <= i; ++j) {
      ASSERT_EQ(j, find_string(t.table, names[j].c_str())->id) << "after adding " << names[i];
    }
  }
  const std::string other = "OTHER";
  EXPECT_EQ(nullptr, try_add_string(t.table, 7, other.c_str(), other.size(),
                                    index_hash(other.c_str()), NO_POSITION));
  EXPECT_EQ(40u, t.table.entry_count);
  EXPECT_EQ(nullptr, find_string(t.table, other.c_str()));
  EXPECT_STREQ("N7", t.table.slots[7]->name);
}

}  // namespace
}  // namespace lexicomp
