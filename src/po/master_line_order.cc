#include "po/master_line_order.h"

#include <algorithm>

namespace lexicomp {

std::vector<const StringEntry*> strings_in_line_order(const Master& master) {
  std::vector<const StringEntry*> order;
  int32_t last = 0;
  bool numbered = true;
  for_each_string(master.table, [&](uint32_t, const StringEntry& entry) {
    order.push_back(&entry);
    last = std::max(last, entry.line);
    numbered = numbered && entry.line >= 0;
  });
  // Each string has a line of its own, so each is placed by it, where the lines are no more
  // than a file of them would have; should two share one, they are sorted.
  const auto lines = static_cast<size_t>(last) + 1;
  if (numbered && lines <= 64 * order.size() + 1024) {
    std::vector<const StringEntry*> by_line(lines, nullptr);
    bool placed = true;
    for (const StringEntry* entry : order) {
      const StringEntry*& at = by_line[static_cast<size_t>(entry->line)];
      placed = placed && at == nullptr;
      at = entry;
    }
    if (placed) {
      order.clear();
      for (const StringEntry* entry : by_line) {
        if (entry != nullptr) order.push_back(entry);
      }
      return order;
    }
  }
  std::sort(order.begin(), order.end(),
            [](const StringEntry* a, const StringEntry* b) { return a->line < b->line; });
  return order;
}

}  // namespace lexicomp
