/*
 * Pins the exact text header_text makes from a string table and a version hash, and checks that
 * file_holds compares a file with given bytes exactly. The header tests fill a table through add
 * and compare the whole output, so a changed blank line or tab fails them too. The file tests
 * write variants of one content to a temporary directory and expect only the identical one to
 * match.
 */
#include "output/header_writer.h"

#include <gtest/gtest.h>

#include "testing/process.h"
#include "testing/test_run.h"

namespace lexicomp {
namespace {

void add(StringTable& table, uint32_t id, const char* name) { add_string(table, id, name); }

// Stops before the version line, which differs per test; the leading newline is the blank line
// after the block before.
const char* const PACK_BLOCK_START =
    "\nenum {\n"
    "\tLANGUAGE_PACK_IDENT = 0x474E414C, // Big Endian value for 'LANG' (LE is 0x 4C 41 4E "
    "47)\n";

TEST(HeaderText, WorkedExampleWithGapsAndGroupBoundary) {
  TestRun t;
  add(t.table, 0, "STR_A");
  add(t.table, 1, "STR_B");
  add(t.table, 3, "STR_C");
  // 0x7FF ends group 0, so 0x800 opens a new enum with an explicit value although the ids are
  // consecutive.
  add(t.table, 0x7FF, "STR_D");
  add(t.table, 0x800, "STR_E");
  EXPECT_EQ(std::string("enum {\n"
                        "\tSTR_A = 0x0,\n"
                        "\tSTR_B,\n"
                        "\n"
                        "\tSTR_C = 0x3,\n"
                        "\n"
                        "\tSTR_D = 0x7FF,\n"
                        "};\n"
                        "\n"
                        "enum {\n"
                        "\tSTR_E = 0x800,\n"
                        "};\n") +
                PACK_BLOCK_START + "\tLANGUAGE_PACK_VERSION = 0xA09EEF09,\n};\n",
            header_text(t.table, 0xA09EEF09));
}

TEST(HeaderText, EmptyGroupZeroBlockIsAlwaysWritten) {
  TestRun t;
  EXPECT_EQ(std::string("enum {};\n") + PACK_BLOCK_START + "\tLANGUAGE_PACK_VERSION = 0xABC,\n};\n",
            header_text(t.table, 0xABC));
  // Groups without names get no block; names are printed as stored.
  add(t.table, 0x1801, "odd name");
  add(t.table, 0x1802, "B");
  // 0xF800 / 0x800 = 31, so this name opens group 31.
  add(t.table, 0xF800, "LAST");
  EXPECT_EQ(std::string("enum {};\n\nenum {\n\todd name = 0x1801,\n\tB,\n};\n\nenum {\n"
                        "\tLAST = 0xF800,\n};\n") +
                PACK_BLOCK_START + "\tLANGUAGE_PACK_VERSION = 0x0,\n};\n",
            header_text(t.table, 0));
}

TEST(FileHolds, ComparesEveryByteAcrossChunks) {
  testing_support::TempDir dir;
  std::string big(10000, 'a');
  std::string changed = big;
  changed[9000] = 'b';
  dir.write("same", big);
  dir.write("changed", changed);
  // A pure prefix: every byte present matches, so only the length tells them apart.
  dir.write("shorter", big.substr(0, 8192));
  dir.write("longer", big + "a");
  dir.write("crlf", "a\r\n");
  auto at = [&](const char* name) { return (dir.path() / name).string(); };
  EXPECT_TRUE(file_holds(at("same"), big));
  EXPECT_FALSE(file_holds(at("changed"), big));
  EXPECT_FALSE(file_holds(at("shorter"), big));
  EXPECT_FALSE(file_holds(at("longer"), big));
  EXPECT_FALSE(file_holds(at("crlf"), "a\n"));
  EXPECT_FALSE(file_holds(at("missing"), big));
  // A missing file differs from an empty one, even with no bytes to compare.
  EXPECT_FALSE(file_holds(at("missing"), ""));
}

}  // namespace
}  // namespace lexicomp
