#include "lint/near_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace lexicomp {
namespace {

// Plain Levenshtein with swaps of neighbours (the optimal string alignment), over the whole
// table, to hold the banded one against.
int32_t full_distance(const std::string& a, const std::string& b) {
  std::vector<std::vector<int32_t>> d(a.size() + 1, std::vector<int32_t>(b.size() + 1));
  for (size_t i = 0; i <= a.size(); ++i) d[i][0] = static_cast<int32_t>(i);
  for (size_t j = 0; j <= b.size(); ++j) d[0][j] = static_cast<int32_t>(j);
  for (size_t i = 1; i <= a.size(); ++i) {
    for (size_t j = 1; j <= b.size(); ++j) {
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1,
                          d[i - 1][j - 1] + (a[i - 1] != b[j - 1] ? 1 : 0)});
      if (i >= 2 && j >= 2 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
      }
    }
  }
  return d[a.size()][b.size()];
}

TEST(EditDistance, EachKindOfEditAndTheLimit) {
  const struct {
    const char* a;
    const char* b;
    int32_t distance;  // with limit 2; 3 means "more than 2"
  } cases[] = {
      {"", "", 0},
      {"", "A", 1},
      {"", "AB", 2},
      {"", "ABC", 3},
      {"STR_A", "STR_A", 0},
      {"STR_MENU_SETTINGS", "STR_MENU_SETTNGS", 1},   // deletion
      {"STR_MENU_SETTNGS", "STR_MENU_SETTINGS", 1},   // insertion
      {"STR_MENU_SETTINGS", "STR_MENU_SETTIMGS", 1},  // substitution
      {"STR_MENU_SETTINGS", "STR_MENU_SETTIGNS", 1},  // neighbours swapped
      {"STR_MNEU_SETTIGNS", "STR_MENU_SETTINGS", 2},  // two swaps
      {"AB", "BA", 1},
      {"ABC", "CBA", 2},                               // a swap does not reach over a byte
      {"STR_A", "STR_ABC", 2},                         // two at the end
      {"XSTR_A", "STR_AX", 2},                         // one at each end
      {"STR_A", "STR_ABCD", 3},                        // lengths too far apart: no table
      {"STR_MENU", "STR_CARGO", 3},
      {"ABCDEF", "ABCXYZ", 3},                         // out of reach mid-way
      {"STR_\xC4", "STR_\xE4", 1},                      // bytes above 0x7F are bytes
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " / " + c.b);
    EXPECT_EQ(c.distance, edit_distance(c.a, c.b, 2));
    EXPECT_EQ(c.distance, edit_distance(c.b, c.a, 2));
  }
  EXPECT_EQ(1, edit_distance("AB", "BA", 0));
  EXPECT_EQ(0, edit_distance("A", "A", 0));
  EXPECT_EQ(5, edit_distance("ABCDEF", "UVWXYZ", 4));
  EXPECT_EQ(4, edit_distance("ABCDEF", "ABUVWX", 4));
}

// The band and its early exit give what the whole table gives, on short strings over a small
// alphabet, where every kind of edit and overlap of edits comes up.
TEST(EditDistance, BandedAgreesWithTheWholeTable) {
  std::mt19937 random(23);
  auto word = [&] {
    std::string s(random() % 7, ' ');
    for (char& c : s) c = static_cast<char>('a' + random() % 3);
    return s;
  };
  for (int i = 0; i < 20000; ++i) {
    std::string a = word();
    std::string b = word();
    int32_t full = full_distance(a, b);
    SCOPED_TRACE(a + " / " + b);
    ASSERT_EQ(std::min(full, 3), edit_distance(a, b, 2));
    ASSERT_EQ(std::min(full, 2), edit_distance(a, b, 1));
  }
}

TEST(NearNames, NearestThenFirstInOrderAndNeverTheNameItself) {
  std::vector<std::string_view> names = {"STR_MENU_SETTINGS", "STR_MENU_SETTING", "STR_B",
                                         "STR_C", "STR_A", "STR_ABCD"};
  std::vector<int32_t> order = {10, 20, 30, 40, 50, 60};
  NearNames near(names, order);
  EXPECT_EQ(0, near.nearest("STR_MENU_SETTNGS"));   // 1 from the first, 2 from the second
  EXPECT_EQ(1, near.nearest("STR_MENU_SETTIN"));    // 1 from the second, 2 from the first
  EXPECT_EQ(2, near.nearest("STR_D"));              // B, C and A are all 1 away: B is first
  EXPECT_EQ(2, near.nearest("STR_AB"));             // B and A at 1, ABCD at 2: B is first
  EXPECT_EQ(5, near.nearest("STR_ABCDE"));          // ABCD alone within reach
  EXPECT_EQ(-1, near.nearest("STR_MENU_SETTINGS_X_Y_Z"));
  EXPECT_EQ(1, near.nearest("STR_MENU_SETTINGS"));  // itself is no hint: the other at 1
  EXPECT_EQ(-1, near.nearest(""));
  EXPECT_EQ(-1, near.nearest(std::string(NEAR_NAME_LIMIT + 1, 'A')));
  NearNames none({}, {});
  EXPECT_EQ(-1, none.nearest("STR_A"));
}

// The trie's walk finds what a comparison with every name finds, ties by order included.
TEST(NearNames, AgreesWithAComparisonWithEveryName) {
  std::mt19937 random(7);
  auto word = [&] {
    std::string s(2 + random() % 5, ' ');
    for (char& c : s) c = static_cast<char>('a' + random() % 4);
    return s;
  };
  std::vector<std::string> kept;
  for (int i = 0; i < 300; ++i) kept.push_back(word());
  std::vector<std::string_view> names(kept.begin(), kept.end());
  // Distinct, as master lines are, in an order of their own.
  std::vector<int32_t> order;
  for (int i = 0; i < 300; ++i) order.push_back(i);
  std::shuffle(order.begin(), order.end(), random);
  NearNames near(names, order);
  for (int q = 0; q < 2000; ++q) {
    std::string query = word();
    int32_t expected = -1;
    int32_t expected_distance = 3;
    for (size_t i = 0; i < names.size(); ++i) {
      int32_t d = full_distance(query, kept[i]);
      if (d == 0 || d > 2) continue;
      if (d < expected_distance || (d == expected_distance && order[i] < order[expected])) {
        expected = static_cast<int32_t>(i);
        expected_distance = d;
      }
    }
    int32_t found = near.nearest(query);
    SCOPED_TRACE(query);
    if (expected < 0) {
      ASSERT_EQ(-1, found);
    } else {
      ASSERT_GE(found, 0);
      // Equal names share a node: the one of the lowest order stands for them.
      ASSERT_EQ(kept[expected], kept[found]);
      ASSERT_EQ(order[expected], order[found]);
    }
  }
}

}  // namespace
}  // namespace lexicomp
