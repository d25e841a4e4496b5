#include "watch/input_snapshot.h"

#include <gtest/gtest.h>

namespace lexicomp {
namespace {

TEST(InputSnapshot, ChangesAreNamedInOrderWhetherAddedChangedOrGone) {
  const InputSnapshot before = {{"lang/b.txt", 1}, {"lang/c.txt", 2}, {"lang/english.txt", 3}};
  const InputSnapshot after = {{"lang/a.txt", 4}, {"lang/c.txt", 5}, {"lang/english.txt", 3}};
  const std::vector<std::string> changed = changed_inputs(before, after);
  EXPECT_EQ(changed, (std::vector<std::string>{"lang/a.txt", "lang/b.txt", "lang/c.txt"}));
  EXPECT_EQ(change_line(changed),
            "--- lang/a.txt, lang/b.txt, lang/c.txt changed: run again ---\n");
  EXPECT_TRUE(changed_inputs(after, after).empty());
}

TEST(InputSnapshot, WhatMayBeAnInputAsTheRunWouldTakeIt) {
  Options all;
  all.all = true;
  Options one;
  one.translation_file = "po/de.txt";
  struct Case {
    const Options& options;
    std::string dir;
    std::string name;
    bool input;
  };
  const std::vector<Case> cases = {
      {all, "lang", "english.txt", true},
      {all, "lang", "de.txt", true},
      // The run warns about a name with another case of ".txt": its coming and going shows.
      {all, "lang", "OLD.TXT", true},
      // Hidden files are editors' own, as an editor's lock beside the file.
      {all, "lang", ".#de.txt", false},
      {all, "lang", "notes.md", false},
      {all, "other", "de.txt", false},
      {one, "po", "de.txt", true},
      {one, "lang", "english.txt", true},
      {one, "lang", "de.txt", false},
      {one, "po", "fr.txt", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(may_be_input(c.options, c.dir, c.name), c.input) << c.dir << "/" << c.name;
  }
}

}  // namespace
}  // namespace lexicomp
