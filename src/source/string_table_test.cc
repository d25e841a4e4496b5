#include "source/string_table.h"

#include <gtest/gtest.h>

#include <string>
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
  // The newest entry heads its bucket; links hold id + 1.
  EXPECT_EQ(10 + mates.size(), t.table.name_index[bucket]);
  EXPECT_EQ(0 + 1, find_string(t.table, mates[0].c_str())->hash_link);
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

}  // namespace
}  // namespace lexicomp
