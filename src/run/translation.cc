/*
 * Lays a translation's records out in one array, reached through a page table that follows the
 * master's pages.
 */
#include "run/translation.h"

namespace lexicomp {

const TranslatedString TranslatedStrings::UNTRANSLATED_PAGE[PAGE_SIZE] = {};

void TranslatedStrings::size_for(const StringTable& master) {
  // Sized in full before any pointer is taken: growing later could move the records and leave
  // pages_ dangling.
  records_.resize(size_t{master.slots.page_count()} * PAGE_SIZE);
  const TranslatedString* next = records_.data();
  for (uint32_t group = 0; group < GROUP_COUNT; ++group) {
    const uint32_t end = group * GROUP_SIZE + master.extents[group];
    for (uint32_t first = group * GROUP_SIZE; first < end; first += PAGE_SIZE) {
      // The entry keeps the shared untranslated page from the constructor.
      if (master.slots.page(first) == nullptr) continue;
      pages_[first / PAGE_SIZE] = next;
      next += PAGE_SIZE;
    }
  }
  sized_ = true;
}

}  // namespace lexicomp
