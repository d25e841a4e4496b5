/*
 * Gives a translation's records the page layout of the master's slots: size_for hands each used
 * group its own directory, and entries it leaves alone still lead to the shared untranslated page.
 */
#include "run/translation.h"

namespace lexicomp {

const TranslatedString TranslatedStrings::UNTRANSLATED_PAGE[PAGE_SIZE] = {};

// Initialised at compile time, so even a static TranslatedStrings finds it filled.
constinit const std::array<const TranslatedString*, GROUP_PAGES>
    TranslatedStrings::UNTRANSLATED_GROUP = [] {
      std::array<const TranslatedString*, GROUP_PAGES> pages{};
      pages.fill(UNTRANSLATED_PAGE);
      return pages;
    }();

void TranslatedStrings::size_for(const StringTable& master) {
  records_.resize(size_t{master.slots.page_count()} * PAGE_SIZE);
  uint32_t used_groups = 0;
  for (uint32_t group = 0; group < GROUP_COUNT; ++group) used_groups += master.extents[group] != 0;
  // Sized once, so that the directories stay where groups_ points.
  directories_.assign(size_t{used_groups} * GROUP_PAGES, UNTRANSLATED_PAGE);
  const TranslatedString* next = records_.data();
  const TranslatedString** directory = directories_.data();
  for (uint32_t group = 0; group < GROUP_COUNT; ++group) {
    if (master.extents[group] == 0) continue;
    const uint32_t end = group * GROUP_SIZE + master.extents[group];
    for (uint32_t first = group * GROUP_SIZE; first < end; first += PAGE_SIZE) {
      // A page the master lacks takes no records, so `next` advances once per page that
      // page_count() counted.
      if (master.slots.page(first) == nullptr) continue;
      directory[first / PAGE_SIZE % GROUP_PAGES] = next;
      next += PAGE_SIZE;
    }
    groups_[group] = directory;
    directory += GROUP_PAGES;
  }
  sized_ = true;
}

}  // namespace lexicomp
