#include "output/version_hash.h"

#include <gtest/gtest.h>

#include "base/worker_pool.h"
#include "markup/parsed_text.h"
#include "source/language_reader.h"
#include "testing/test_run.h"

namespace lexicomp {
namespace {

uint32_t version_of(const std::string& master, std::string* messages = nullptr) {
  TestRun t;
  read_language_text(t.run, "lang/english.txt", master, true);
  compute_version(t.run);
  if (messages != nullptr) *messages = t.messages;
  return t.run.master->version_hash;
}

TEST(MixText, Examples) {
  EXPECT_EQ(0x6ADBED08u, mix_text(0, "abc"));
  EXPECT_EQ(0xA152411Bu, mix_text(0, "\xE9"));  // sign-widened
  EXPECT_EQ(0x12345678u, mix_text(0x12345678, ""));
}

// The step of one byte as the definition gives it; mix_text takes eight or four at a time.
uint32_t mixed_byte_by_byte(uint32_t h, const std::string& text) {
  for (char c : text) {
    h = (h << 3) | (h >> 29);
    h ^= static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(c)));
    h = (h & 1) != 0 ? (h >> 1) ^ 0xDEADBEEF : h >> 1;
  }
  return h;
}

TEST(MixText, AgreesWithTheByteByByteStepsAtEveryLength) {
  // Every length up to three blocks of eight and a block of four, from several start values,
  // with bytes of both halves (the upper ones enter sign-widened).
  uint32_t seed = 12345;
  for (size_t length = 0; length <= 29; ++length) {
    for (uint32_t start : {0u, 1u, 0x80000000u, 0xDEADBEEFu}) {
      std::string text;
      for (size_t i = 0; i < length; ++i) {
        seed = seed * 1103515245 + 12345;
        text += static_cast<char>(1 + (seed >> 16) % 255);  // never a zero byte
      }
      SCOPED_TRACE(testing::Message() << "length " << length << ", start " << start);
      EXPECT_EQ(mixed_byte_by_byte(start, text), mix_text(start, text.c_str()));
    }
  }
}

TEST(ComputeVersion, WorkedExamples) {
  EXPECT_EQ(0x11E67D5Cu, version_of("STR_A:Costs {CURRENCY}\nSTR_B:Line{}{CURRENCY}\n"));
  EXPECT_EQ(0x35CF862Au, version_of("STR_A:{CURRENCY}{NUM}\n"));
  EXPECT_EQ(0x3D9236B2u, version_of("STR_A:{NUM}{CURRENCY}\n"));
  EXPECT_EQ(0xA09EEF09u,
            version_of("STR_A:a\nSTR_B:b\n##id 3\nSTR_C:c\n##id 0x7FF\nSTR_D:d\nSTR_E:e\n"));
  EXPECT_EQ(0u, version_of(""));
  EXPECT_EQ(0u, version_of("A:no counted {NBSP} command\n"));
  EXPECT_EQ(0u, version_of(":an empty name contributes nothing\n"));
}

TEST(ComputeVersion, WhatDoesAndDoesNotEnter) {
  const char* base = "##case nom\nSTR_A:x {SETX 10}{1:NUM}{STRING.nom}\nSTR_B:y\n";
  const uint32_t h = version_of(base);
  const char* unchanged[] = {
      "##case nom\nXTR_A:x {SETX 10}{1:NUM}{STRING.nom}\nSTR_B:y\n",  // first character
      "##case nom\nSTR_A:other {SETX 20}{NUM}{STRING}\nSTR_B:zz\n",   // text, param, number, case
      "##case nom\nSTR_A:x {}{SETX 10}{{}{NUM}{NBSP}{P a b}{G x y}{STRING}\nSTR_B:y\n",  // uncounted
      "##case nom\nSTR_A:x {SETX 10}{1:NUM}{STRING.nom}\nSTR_A.nom:{BLUE}\nSTR_B:y\n",   // cases
  };
  for (const char* master : unchanged) {
    SCOPED_TRACE(master);
    EXPECT_EQ(h, version_of(master));
  }
  const char* changed[] = {
      "##case nom\nSTR_A:x {SETX 10}{1:NUM}{STRING.nom}\nSTR_C:y\n",        // later name character
      "##case nom\nSTR_A:x {SETX 10}{1:COMMA}{STRING.nom}\nSTR_B:y\n",      // exchanged command
      "##case nom\nSTR_A:x {SETX 10}{STRING.nom}{1:NUM}\nSTR_B:y\n",        // order of commands
      "##case nom\nSTR_A:x {SETX 10}{1:NUM}{STRING.nom}{BLUE}\nSTR_B:y\n",  // added command
      "##case nom\nSTR_A:x {SETX 10}{1:NUM}{STRING.nom}\n##id 2\nSTR_B:y\n",  // moved id
  };
  for (const char* master : changed) {
    SCOPED_TRACE(master);
    EXPECT_NE(h, version_of(master));
  }
}

TEST(ComputeVersion, ScannerErrorsPointAtTheirTextAndEndItsWalk) {
  std::string messages;
  // Commands behind the faulty one do not enter: the same hash as with the text cut there.
  EXPECT_EQ(version_of("STR_A:{NUM}\n"), version_of("STR_A:{NUM}{FOO}{COMMA}\n", &messages));
  EXPECT_EQ("lang/english.txt:1: Error: Undefined command 'FOO'\n", messages);

  TestRun t;
  read_language_text(t.run, "lang/english.txt",
                     "##case nom\nSTR_A:a\nSTR_A.nom:{BLUE\nSTR_B:{NUM\nSTR_A.nom:{X}\n", true);
  compute_version(t.run);
  // Case texts are checked too (list order: newest first), each at its own line.
  EXPECT_EQ(
      "lang/english.txt:5: Error: Undefined command 'X'\n"
      "lang/english.txt:3: Error: Missing } from command 'BLUE'\n"
      "lang/english.txt:4: Error: Missing } from command 'NUM'\n",
      t.messages);
  EXPECT_EQ(3, t.diag.error_count);
  EXPECT_EQ(6, t.diag.current_line);  // left as the reader left it
}

TEST(ComputeVersion, ScannerFatalInACaseTextStopsTheRun) {
  TestRun t;
  read_language_text(t.run, "lang/english.txt", "##case nom\nSTR_A:a\nSTR_A.nom:{BLUE.nom}\n",
                     true);
  EXPECT_THROW(compute_version(t.run), FatalError);
  EXPECT_EQ("lang/english.txt:3: FATAL: Command 'BLUE' can't have a case\n", t.messages);
}

// A master large enough that the version pass shares its groups out among threads: the hash,
// every report (in id order, at its line) and the kept parses the pack is encoded from must
// be those of one thread. Faults sit in every group, in main and case texts, and a case text
// refers to a case that only the parsing run's language declares.
TEST(ComputeVersion, ThreadsChangeNothing) {
  std::string master = "##case nom acc\n";
  int line = 1;
  std::string foo_in_group_two;
  for (int i = 0; i < 6000; ++i) {
    std::string name = "STR_" + std::to_string(i);
    master += name + ":Text number " + std::to_string(i) + " with {NUM} and {STRING.acc} words\n";
    ++line;
    if (i % 700 == 3) {
      master += "X" + name + ":{FOO" + std::to_string(i) + "}\n";
      ++line;
      if (i == 4203) foo_in_group_two = ":" + std::to_string(line) + ": Error: Undefined command";
    }
    if (i % 900 == 5) {
      master += name + ".nom:{BLUE}{COMMA} case text {ORANGE\n";
      ++line;
    }
  }
  master += "STR_LAST:{BLUE.nom}\n";  // fatal, after everything else is reported

  std::string expected;
  for (int32_t threads : {1, 2, 3, 16}) {
    SCOPED_TRACE(threads);
    TestRun t;
    WorkerPool workers(threads - 1);
    t.run.threads = threads;
    t.run.workers = &workers;
    read_language_text(t.run, "lang/english.txt", master, true);
    EXPECT_THROW(compute_version(t.run), FatalError);
    const Master& m = *t.run.master;
    std::string seen = t.messages + std::to_string(m.version_hash) + "\n";
    // What each text's kept parse says, in id order.
    for_each_string(m.table, [&](uint32_t id, const StringEntry& entry) {
      std::vector<ParsedCommand> scratch;
      ParsedText parsed = parsed_or_parse(entry.parsed, entry.master_text, t.run.lang, scratch);
      seen += std::to_string(id) + ":" + std::to_string(parsed.count) + "," +
              std::to_string(parsed.failure) + (entry.parsed != nullptr ? "k" : "") + ";";
    });
    EXPECT_GT(m.parsed.size(), threads > 1 ? 1u : 0u);
    if (expected.empty()) {
      expected = seen;
      EXPECT_NE(std::string::npos, t.messages.find(foo_in_group_two + " 'FOO4203'"));
      EXPECT_NE(std::string::npos, t.messages.find("FATAL: Command 'BLUE' can't have a case"));
    } else {
      EXPECT_EQ(expected, seen);
    }
  }
}

}  // namespace
}  // namespace lexicomp
