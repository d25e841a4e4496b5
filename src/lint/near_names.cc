#include "lint/near_names.h"

#include <algorithm>
#include <numeric>
#include <string>

namespace lexicomp {
namespace {

// One row of the distance: what `a`'s first `i` bytes need to become each prefix of `b`.
// Cells outside the band stay `far`, as they are never written.
struct BandRows {
  size_t width;
  uint8_t far;
  std::vector<uint8_t> cells;
  BandRows(size_t rows, size_t b_size, int32_t limit)
      : width(b_size + 1), far(static_cast<uint8_t>(limit + 1)), cells(rows * width, far) {}
  uint8_t* row(size_t i) { return cells.data() + i * width; }
};

// Row `i` (a's byte `c` at i - 1, `previous` before it) from the two above it; the row's
// smallest cell, far when every cell is out of reach.
uint8_t fill_row(BandRows& rows, size_t i, char c, char previous, std::string_view b,
                 int32_t limit) {
  uint8_t* row = rows.row(i);
  const uint8_t* up = rows.row(i - 1);
  const uint8_t* up2 = i >= 2 ? rows.row(i - 2) : nullptr;
  size_t first = i > static_cast<size_t>(limit) ? i - limit : 0;
  size_t last = std::min(b.size(), i + limit);
  uint8_t smallest = rows.far;
  for (size_t j = first; j <= last; ++j) {
    int32_t v = static_cast<int32_t>(i);
    if (j > 0) {
      v = std::min({up[j] + 1, row[j - 1] + 1, up[j - 1] + (c != b[j - 1] ? 1 : 0)});
      if (up2 != nullptr && j >= 2 && c == b[j - 2] && previous == b[j - 1]) {
        v = std::min(v, up2[j - 2] + 1);
      }
    }
    row[j] = static_cast<uint8_t>(std::min<int32_t>(v, rows.far));
    smallest = std::min(smallest, row[j]);
  }
  return smallest;
}

void first_row(BandRows& rows, size_t b_size, int32_t limit) {
  for (size_t j = 0; j <= std::min(b_size, static_cast<size_t>(limit)); ++j) {
    rows.row(0)[j] = static_cast<uint8_t>(j);
  }
}

}  // namespace

int32_t edit_distance(std::string_view a, std::string_view b, int32_t limit) {
  size_t gap = a.size() > b.size() ? a.size() - b.size() : b.size() - a.size();
  if (gap > static_cast<size_t>(limit)) return limit + 1;
  BandRows rows(a.size() + 1, b.size(), limit);
  first_row(rows, b.size(), limit);
  for (size_t i = 1; i <= a.size(); ++i) {
    if (fill_row(rows, i, a[i - 1], i >= 2 ? a[i - 2] : 0, b, limit) > limit) return limit + 1;
  }
  return rows.row(a.size())[b.size()];
}

struct NearNames::Walk {
  std::string_view query;
  BandRows rows;
  int32_t best_distance = NEAR_EDITS;
  int32_t best = -1;
};

NearNames::NearNames(const std::vector<std::string_view>& names, const std::vector<int32_t>& order)
    : nodes_(1), order_(order) {
  std::vector<int32_t> sorted(names.size());
  std::iota(sorted.begin(), sorted.end(), 0);
  std::sort(sorted.begin(), sorted.end(), [&](int32_t x, int32_t y) {
    return names[x] != names[y] ? names[x] < names[y] : order[x] < order[y];
  });
  // In sorted order each name shares a prefix with the one before and adds to the last
  // children along it, so a path of the previous name is all that is kept.
  std::vector<int32_t> path = {0};
  std::string_view previous;
  for (int32_t index : sorted) {
    std::string_view name = names[index];
    if (name.size() > NEAR_NAME_LIMIT + NEAR_EDITS) continue;
    size_t shared = 0;
    while (shared < name.size() && shared < previous.size() && name[shared] == previous[shared]) {
      ++shared;
    }
    path.resize(shared + 1);
    const uint16_t size = static_cast<uint16_t>(name.size());
    for (size_t k = shared; k < name.size(); ++k) {
      int32_t parent = path.back();
      int32_t child = static_cast<int32_t>(nodes_.size());
      nodes_.push_back(Node{name[k]});
      if (nodes_[parent].last_child < 0) {
        nodes_[parent].first_child = child;
      } else {
        nodes_[nodes_[parent].last_child].next_sibling = child;
      }
      nodes_[parent].last_child = child;
      path.push_back(child);
    }
    for (int32_t node : path) {
      nodes_[node].shortest = std::min(nodes_[node].shortest, size);
      nodes_[node].longest = std::max(nodes_[node].longest, size);
    }
    // Of equal names the first in order, which sorted first, keeps the place.
    if (nodes_[path.back()].name < 0) nodes_[path.back()].name = index;
    previous = name;
  }
}

void NearNames::walk(Walk& w, int32_t node, size_t depth, char previous) const {
  const Node& n = nodes_[node];
  if (depth > w.query.size() + NEAR_EDITS) return;
  if (fill_row(w.rows, depth, n.c, previous, w.query, NEAR_EDITS) > w.best_distance) return;
  // Each cell, with the length still to go on either side, is a floor for the names below.
  const uint8_t* row = w.rows.row(depth);
  const size_t first = depth > static_cast<size_t>(NEAR_EDITS) ? depth - NEAR_EDITS : 0;
  const size_t last = std::min(w.query.size(), depth + NEAR_EDITS);
  int32_t floor = NEAR_EDITS + 1;
  for (size_t j = first; j <= last; ++j) {
    int32_t left = static_cast<int32_t>(w.query.size() - j);
    int32_t shortest = n.shortest - static_cast<int32_t>(depth);
    int32_t longest = n.longest - static_cast<int32_t>(depth);
    int32_t gap = left < shortest ? shortest - left : left > longest ? left - longest : 0;
    floor = std::min(floor, row[j] + gap);
  }
  if (floor > w.best_distance) return;
  if (n.name >= 0) {
    int32_t distance = w.rows.row(depth)[w.query.size()];
    if (distance > 0 && distance <= w.best_distance &&
        (w.best < 0 || distance < w.best_distance || order_[n.name] < order_[w.best])) {
      w.best_distance = distance;
      w.best = n.name;
    }
  }
  for (int32_t child = n.first_child; child >= 0; child = nodes_[child].next_sibling) {
    walk(w, child, depth + 1, n.c);
  }
}

int32_t NearNames::nearest(std::string_view name) const {
  if (name.size() > NEAR_NAME_LIMIT) return -1;
  Walk w{name, BandRows(name.size() + NEAR_EDITS + 1, name.size(), NEAR_EDITS)};
  first_row(w.rows, name.size(), NEAR_EDITS);
  for (int32_t child = nodes_[0].first_child; child >= 0; child = nodes_[child].next_sibling) {
    walk(w, child, 1, 0);
  }
  return w.best;
}

}  // namespace lexicomp
