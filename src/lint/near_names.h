#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace lexicomp {

// Names one slip of the keyboard or two apart: an insertion, a deletion, a substitution, or
// two neighbours swapped, each counting one.
inline constexpr int32_t NEAR_EDITS = 2;
// A longer name is not looked for: a typo hint is not worth the work.
inline constexpr size_t NEAR_NAME_LIMIT = 255;

// The edit distance of `a` and `b` (a swap of neighbours counts one, as above) when it is at
// most `limit`, else limit + 1; only the band |i - j| <= limit is computed.
int32_t edit_distance(std::string_view a, std::string_view b, int32_t limit);

// A set of names to find the nearest of, built once: a trie walked with one band of the
// distance per node, so a query visits only the prefixes that can still come within reach.
class NearNames {
 public:
  // `names[i]` with its `order[i]`, the tie-break. The names need not outlive it: the trie
  // keeps their bytes.
  NearNames(const std::vector<std::string_view>& names, const std::vector<int32_t>& order);
  // The index of the name nearest `name` within NEAR_EDITS and other than it, the lowest order
  // among the nearest; -1 when none.
  int32_t nearest(std::string_view name) const;

 private:
  struct Node {
    char c = 0;
    int32_t first_child = -1;
    int32_t last_child = -1;
    int32_t next_sibling = -1;
    int32_t name = -1;  // index of the name ending here
    // The lengths of the names at and below this node: what is left of them bounds the
    // distance from below, where a row alone would not.
    uint16_t shortest = UINT16_MAX;
    uint16_t longest = 0;
  };
  struct Walk;
  void walk(Walk& w, int32_t node, size_t depth, char previous) const;

  std::vector<Node> nodes_;
  std::vector<int32_t> order_;
};

}  // namespace lexicomp
