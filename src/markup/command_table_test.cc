/*
 * Holds the command table to literal expectations and tests the lookup built on it. The first two
 * tests compare pinned rows and the flags with values written out here, so a change to either must
 * be repeated by hand. The other two call lookup_command on exact-size heap copies, first with the
 * table's own names, then with near misses.
 */
#include "markup/command_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace lexicomp {
namespace {

// A copy without a terminating zero, so an over-read past the span shows under ASan.
std::unique_ptr<char[]> unterminated(const std::string& text) {
  // For the empty name this allocates zero chars, so reading even one is out of bounds; span_hash
  // returns 0 for length 0 before it touches the span.
  auto copy = std::make_unique<char[]>(text.size());
  std::memcpy(copy.get(), text.data(), text.size());
  return copy;
}

// A row inserted before STRING would move it from 49 to 50 and fail here, while a row appended at
// 78 leaves these pins valid.
TEST(CommandTable, PinnedRowsKeepPositionAndFields) {
  const struct {
    size_t position;
    const char* name;
    Emitter emitter;
    // Compared as a full signed number: CENT must hold -94, and 0xA2 would fail although its low 8
    // bits are the same.
    int32_t value;
    int8_t consumes;
    uint8_t flags;
  } cases[] = {
      {0, "SETX", EMIT_SETX, 0x01, 0, 0},
      {1, "SETXY", EMIT_SETXY, 0x02, 0, 0},
      {21, "CURRCOMPACT", EMIT_EXTENDED, 0x00, 1, 0},
      {28, "STRING1", EMIT_EXTENDED, 0x05, 1, CASE_ALLOWED},
      {29, "STRING2", EMIT_EXTENDED, 0x06, 2, CASE_ALLOWED},
      {43, "P", EMIT_PLURAL_CHOICE, 0x00, 0, UNCOUNTED},
      {44, "G", EMIT_GENDER_CHOICE, 0x00, 0, UNCOUNTED},
      {49, "STRING", EMIT_PLAIN, 0x88, 1, CASE_ALLOWED},
      {52, "CURRENCY", EMIT_PLAIN, 0x8F, 1, 0},
      {53, "CURRENCY64", EMIT_PLAIN, 0x9C, 2, 0},
      {57, "", EMIT_PLAIN, 0x0A, 0, UNCOUNTED},
      {58, "{", EMIT_PLAIN, 0x7B, 0, UNCOUNTED},
      {67, "NBSP", EMIT_PLAIN, 0xA0, 0, UNCOUNTED},
      {68, "CENT", EMIT_PLAIN, -94, 0, UNCOUNTED},
      {76, "REGISTERED", EMIT_PLAIN, -82, 0, UNCOUNTED},
      {77, "RIGHTARROW", EMIT_PLAIN, 0xAF, 0, UNCOUNTED},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const CommandDef& row = command_table[c.position];
    EXPECT_STREQ(c.name, row.name);
    EXPECT_EQ(c.emitter, row.emitter);
    EXPECT_EQ(c.value, row.value);
    EXPECT_EQ(c.consumes, row.consumes);
    EXPECT_EQ(c.flags, row.flags);
  }
}

// A wrong flag silently changes signatures, the version hash or case checks.
TEST(CommandTable, FlagsSitOnExactlyTheirRows) {
  std::string uncounted, case_allowed;
  for (const CommandDef& row : command_table) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(0, row.flags & ~(UNCOUNTED | CASE_ALLOWED));
    if (row.flags & UNCOUNTED) {
      // An uncounted row is missing from signatures, so an argument slot it took would go
      // unnoticed there.
      EXPECT_EQ(0, row.consumes);
      // The brackets keep the empty name visible, as "[]", and the names follow table order.
      uncounted += std::string("[") + row.name + "]";
    }
    if (row.flags & CASE_ALLOWED) case_allowed += std::string("[") + row.name + "]";
  }
  EXPECT_EQ(
      "[P][G][][{][NBSP][CENT][POUNDSIGN][EURO][YENSIGN][COPYRIGHT][DOWNARROW][CHECKMARK][CROSS]"
      "[REGISTERED][RIGHTARROW]",
      uncounted);
  EXPECT_EQ("[STRING1][STRING2][STRING3][STRING4][STRING5][STRING]", case_allowed);
}

TEST(LookupCommand, EveryRowIsFoundByItsNameAtItsPosition) {
  for (size_t i = 0; i < COMMAND_COUNT; ++i) {
    const CommandDef& row = command_table[i];
    SCOPED_TRACE(row.name);
    auto span = unterminated(row.name);
    // Compares addresses, because COMPANY, PLAYERNAME and VEHICLE differ in nothing but their
    // names.
    EXPECT_EQ(&row, lookup_command(span.get(), std::strlen(row.name)));
    EXPECT_EQ(i, command_position(row));
  }
}

TEST(LookupCommand, MatchesWholeSpansOnly) {
  const struct {
    std::string text;
    // May be shorter than `text`; the bytes after it must not affect the match.
    size_t length;
    const char* expected;  // nullptr: no row
  } cases[] = {
      {"STRING1", 6, "STRING"},  // a prefix of STRING1 is STRING, not STRING1
      {"STRING", 6, "STRING"},
      {"STRING1", 7, "STRING1"},
      {"STRIN", 5, nullptr},
      {"STRINGS", 7, nullptr},
      {"x", 0, ""},
      {"{", 1, "{"},
      {"{{", 2, nullptr},
      {"blue", 4, nullptr},
      {"Blue", 4, nullptr},
      {"BLUE ", 5, nullptr},
      {"CURRCOMPACT64X", 14, nullptr},
      {std::string(300, 'A'), 300, nullptr},
  };
  // The 300-byte span exceeds the longest name (15, STATIONFEATURES) and is refused before
  // hashing; CURRCOMPACT64X, at 14, gets as far as the probe.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.substr(0, c.length));
    auto span = unterminated(c.text);
    const CommandDef* row = lookup_command(span.get(), c.length);
    if (c.expected == nullptr) {
      EXPECT_EQ(nullptr, row);
    } else {
      // ASSERT leaves the test at a null row, before the next line would dereference it.
      ASSERT_NE(nullptr, row);
      EXPECT_STREQ(c.expected, row->name);
    }
  }
}

}  // namespace
}  // namespace lexicomp
