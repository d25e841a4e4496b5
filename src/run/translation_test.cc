#include "run/translation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/test_run.h"

namespace lexicomp {
namespace {

void expect_untranslated(const TranslatedString& own) {
  EXPECT_EQ(nullptr, own.text);
  EXPECT_TRUE(own.cases.empty());
  EXPECT_EQ(nullptr, own.parsed);
  EXPECT_EQ(0, own.line);
  EXPECT_FALSE(own.rejected);
}

// A record for each master id, each its own, and every other id reads as untranslated: the
// ids around the master's, on its pages and off them.
TEST(TranslatedStrings, HoldARecordPerMasterIdAndReadOthersAsUntranslated) {
  TestRun t;
  const uint32_t ids[] = {0, 1, PAGE_SIZE - 1, 0x7FF, 0xF000, MAX_STRING_ID};
  std::vector<std::string> names;
  for (uint32_t id : ids) names.push_back("S" + std::to_string(id));
  for (size_t i = 0; i < std::size(ids); ++i) add_string(t.table, ids[i], names[i].c_str());

  TranslatedStrings strings;
  EXPECT_TRUE(strings.empty());
  for (uint32_t id : ids) expect_untranslated(strings[id]);
  strings.size_for(t.table);
  EXPECT_FALSE(strings.empty());
  for (size_t i = 0; i < std::size(ids); ++i) {
    SCOPED_TRACE(ids[i]);
    expect_untranslated(strings[ids[i]]);
    TranslatedString& own = strings.slot(ids[i]);
    own.text = names[i].c_str();
    own.line = static_cast<int32_t>(i + 1);
  }
  for (size_t i = 0; i < std::size(ids); ++i) {
    EXPECT_EQ(names[i].c_str(), strings[ids[i]].text);
    EXPECT_EQ(static_cast<int32_t>(i + 1), strings[ids[i]].line);
  }
  for (uint32_t id : {2u, PAGE_SIZE, 0x7FEu, 0x800u, 0xF001u, 0x8000u, SLOT_COUNT - 1}) {
    SCOPED_TRACE(id);
    expect_untranslated(strings[id]);
  }
}

// A master string in every group: each group's records are found through its own directory.
TEST(TranslatedStrings, KeepTheRecordsOfEveryGroupApart) {
  TestRun t;
  std::vector<std::string> names;
  for (uint32_t g = 0; g < GROUP_COUNT; ++g) names.push_back("S" + std::to_string(g));
  for (uint32_t g = 0; g < GROUP_COUNT; ++g) {
    add_string(t.table, g * GROUP_SIZE + g, names[g].c_str());
  }
  TranslatedStrings strings;
  strings.size_for(t.table);
  for (uint32_t g = 0; g < GROUP_COUNT; ++g) {
    strings.slot(g * GROUP_SIZE + g).line = static_cast<int32_t>(g + 1);
  }
  for (uint32_t g = 0; g < GROUP_COUNT; ++g) {
    SCOPED_TRACE(g);
    EXPECT_EQ(static_cast<int32_t>(g + 1), strings[g * GROUP_SIZE + g].line);
    expect_untranslated(strings[g * GROUP_SIZE + g + 1]);
    expect_untranslated(strings[g * GROUP_SIZE + PAGE_SIZE]);
  }
}

}  // namespace
}  // namespace lexicomp
