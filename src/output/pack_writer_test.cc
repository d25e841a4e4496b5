#include "output/pack_writer.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/parallel_thresholds.h"
#include "base/worker_pool.h"
#include "output/version_hash.h"
#include "source/language_reader.h"
#include "testing/hex.h"
#include "testing/test_run.h"

namespace lexicomp {
namespace {

std::string master_pack(TestRun& t, const std::string& master) {
  read_language_text(t.run, "lang/english.txt", master, true);
  t.run.master_run = true;
  compute_version(t.run);
  return language_pack_bytes(t.run, UNTRANSLATED_NONE);
}

// The run of `translation` (lang/xx.txt) against `master`, read and ready for its pack.
void read_translation(TestRun& t, const std::string& master, const std::string& translation) {
  read_language_text(t.run, "lang/english.txt", master, true);
  compute_version(t.run);
  read_language_text(t.run, "lang/xx.txt", translation, false);
}

using Records = std::vector<std::string>;

TEST(WriteSizePrefix, OneByteBelow0xC0AndTwoUpTo0x3FFF) {
  const struct {
    uint32_t size;
    const char* bytes;
  } cases[] = {{0, "00"},        {0xBF, "bf"},    {0xC0, "c0 c0"},
               {0x123, "c1 23"}, {4096, "d0 00"}, {0x3FFF, "ff ff"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    TestRun t;
    ByteSink out;
    write_size_prefix(out, c.size, t.diag);
    EXPECT_EQ(c.bytes, hex(out.bytes));
  }
  TestRun t;
  ByteSink out;
  EXPECT_THROW(write_size_prefix(out, 0x4000, t.diag), FatalError);
  EXPECT_EQ("(unknown file):0: FATAL: string too long\n", t.messages);
}

TEST(LanguagePack, HeaderFieldsInOrder) {
  TestRun t;
  std::string pack = master_pack(t,
                                 "##name 0123456789012345678901234567890123\n"
                                 "##ownname Own\n##isocode en_GB\n##plural 2\n"
                                 "##id 0x805\nA:a\n##id 0xF800\nB:b\n");
  ASSERT_EQ(PACK_HEADER_SIZE + 5 + 2 + 2 + 1, pack.size());
  EXPECT_EQ("4c 41 4e 47", hex(pack.substr(0, 4)));
  uint32_t v = t.run.master->version_hash;
  EXPECT_EQ(hex(std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}),
            hex(pack.substr(4, 4)));
  EXPECT_EQ(std::string("0123456789012345678901234567890\0", 32), pack.substr(8, 32));
  EXPECT_EQ(std::string("Own") + std::string(29, '\0'), pack.substr(40, 32));
  EXPECT_EQ(std::string("en_GB") + std::string(11, '\0'), pack.substr(72, 16));
  std::string sizes(64, '\0');
  sizes[2] = 6;   // group 1 up to position 5
  sizes[62] = 1;  // group 31 up to position 0
  EXPECT_EQ(hex(sizes), hex(pack.substr(88, 64)));
  EXPECT_EQ("02 00 00 00", hex(pack.substr(152, 4)));
  EXPECT_EQ((Records{"00", "00", "00", "00", "00", "01 61", "01 62", "end"}), pack_records(pack));
}

TEST(LanguagePack, EmptyTableIsHeaderAndClosingByte) {
  TestRun t;
  std::string pack = master_pack(t, "");
  EXPECT_EQ(157u, pack.size());
  EXPECT_EQ(std::string(153, '\0'), pack.substr(4));  // version 0, no names, no groups
  EXPECT_EQ("4c 41 4e 47", hex(pack.substr(0, 4)));
}

TEST(LanguagePack, WorkedExamples) {
  TestRun t;
  std::string pack =
      master_pack(t, "##case nom gen\nSTR_A:Hi\n##id 2\nSTR_C:Town\nSTR_C.gen:Towns\n");
  EXPECT_EQ("03", hex(pack.substr(88, 1)));
  EXPECT_EQ(std::string(63, '\0'), pack.substr(89, 63));
  EXPECT_EQ((Records{"02 48 69", "00", "0f 9e 01 02 00 06 54 6f 77 6e 73 00 54 6f 77 6e", "end"}),
            pack_records(pack));

  // The road of one string: a consumer in a text at id 0x120.
  TestRun road;
  Records expected(0x120, "00");
  expected.push_back("07 43 6f 73 74 73 20 8f");
  expected.push_back("end");
  EXPECT_EQ(expected,
            pack_records(master_pack(road, "##id 0x120\nSTR_EXAMPLE:Costs {CURRENCY}\n")));
}

TEST(LanguagePack, CaseTables) {
  TestRun t;
  std::string pack = master_pack(t,
                                 "##case nom gen\n"
                                 "A:\n"
                                 "B:b\nB.nom:\n"
                                 "C:{NUM}{NUM}\nC.nom:n{NUM}\nC.gen:g{1:NUM}{0:NUM}\n");
  EXPECT_EQ(
      (Records{"00",                       // empty text, no variants
               "07 9e 01 01 00 01 00 62",  // an empty variant: index, 00 01, 00
               "15 9e 02 02 00 08 67 8c 01 8e 8c 00 8e 00 01 00 03 6e 8e 00 8e 8e",  // newest first
               "end"}),
      pack_records(pack));
}

TEST(LanguagePack, TooManyVariantsIsFatalAtTheString) {
  std::string master = "##case nom\nX:x\nSTR_A:a\n";
  for (int i = 0; i < 255; ++i) master += "STR_A.nom:v\n";
  {
    TestRun t;
    EXPECT_NO_THROW(master_pack(t, master));
    EXPECT_EQ("", t.messages);
  }
  TestRun t;
  EXPECT_THROW(master_pack(t, master + "STR_A.nom:v\n"), FatalError);
  EXPECT_EQ("lang/english.txt:3: FATAL: STR_A: too many case variants, max 255\n", t.messages);
}

// Messages of the encoder point at the definition of the text being encoded.
TEST(LanguagePack, EncoderMessagesCarryTheTextsOwnLine) {
  const struct {
    const char* master;
    const char* message;
  } cases[] = {
      {"A:a\nB:{NUM}{P a b c}\n",
       "lang/english.txt:2: FATAL: B: Invalid number of plural forms. Expecting 2, found 3.\n"},
      {"##case nom\nA:{NUM}\nB:b\nA.nom:{NUM}{NUM}\n",
       "lang/english.txt:4: FATAL: A: No argument exists at position 1\n"},
      {"A:a\nB:{1:BLUE}\n",
       "lang/english.txt:2: FATAL: Non consumer param can't have a paramindex\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.master);
    TestRun t;
    EXPECT_THROW(master_pack(t, c.master), FatalError);
    EXPECT_EQ(c.message, t.messages);
  }
}

TEST(LanguagePack, FittedPluralsOfAFallbackAreReportedAtTheStringsLine) {
  TestRun t;
  read_translation(t, "##case nom\nSTR_A:{NUM} {P a b}\nSTR_A.nom:{NUM} {P c d}\n", "##plural 1\n");
  std::string pack = language_pack_bytes(t.run, UNTRANSLATED_NONE);
  const std::string warning =
      "lang/english.txt:2: Warning: 'STR_A' is untranslated. Tweaking english string to allow "
      "compilation for plural forms\n";
  EXPECT_EQ(warning + warning, t.messages);
  EXPECT_EQ((Records{"14 9e 01 01 00 08 8e 20 8d 00 01 01 63 00 8e 20 8d 00 01 01 61", "end"}),
            pack_records(pack));
}

// Messages of a translation's pack alternate between its file and the master's, one shown for
// each text, one named for a whole string between them, and the location left behind is the
// last text's.
TEST(LanguagePack, MessagesNameTheFileOfEachText) {
  TestRun t;
  read_translation(t, "A:{BLUE x}a\nB:{NUM} {P a b}\nE:e\nC:{BLUE x}c\nD:d\n",
                   "##plural 1\nC:{BLUE x}z\nA:{BLUE x}y\n");
  t.messages.clear();
  language_pack_bytes(t.run, UNTRANSLATED_WARNING);
  EXPECT_EQ(
      "lang/xx.txt:3: Warning: Ignoring trailing letters in command\n"
      "lang/english.txt:2: Warning: 'B' is untranslated\n"
      "lang/english.txt:2: Warning: 'B' is untranslated. Tweaking english string to allow "
      "compilation for plural forms\n"
      "lang/english.txt:3: Warning: 'E' is untranslated\n"
      "lang/xx.txt:2: Warning: Ignoring trailing letters in command\n"
      "lang/english.txt:5: Warning: 'D' is untranslated\n",
      t.messages);
  EXPECT_EQ("lang/english.txt", t.diag.current_file);
  EXPECT_EQ(5, t.diag.current_line);
}

// An empty case name takes the first case number not declared, so its number is that of the
// language the pack is made in: a translation that declares cases of its own, even after the
// line, moves it (a parse kept from the master's version pass or the line's check would not).
TEST(LanguagePack, AnEmptyCaseNameIsNumberedByTheLanguageOfThePack) {
  const char* master = "##case nom\nA:{STRING.} a\nB:{STRING.} b\n";
  TestRun m;
  EXPECT_EQ((Records{"05 9d 02 88 20 61", "05 9d 02 88 20 62", "end"}),
            pack_records(master_pack(m, master)));

  TestRun t;
  read_translation(t, master, "B:{STRING.} x\n##case acc\n");
  EXPECT_EQ((Records{"05 9d 03 88 20 61", "05 9d 03 88 20 78", "end"}),
            pack_records(language_pack_bytes(t.run, UNTRANSLATED_NONE)));
  EXPECT_EQ("", t.messages);
}

// A fatal report leaves the record it was building half full in the run's encoder; the next
// pack of that run must start every record, an empty slot's too, from nothing.
TEST(LanguagePack, APackAfterAFatalOneOfTheSameRunStartsEachRecordEmpty) {
  const std::string long_text(4090, 'b');  // with "<TODO> " in front, past 4096 bytes
  const std::string master = "A:a\n##id 2\nB:" + long_text + "\nC:\nD:d\n";
  TestRun fresh;
  read_translation(fresh, master, "");
  const Records expected = pack_records(language_pack_bytes(fresh.run, UNTRANSLATED_NONE));
  ASSERT_EQ(6u, expected.size());
  EXPECT_EQ((Records{"01 61", "00", "00", "01 64", "end"}),
            (Records{expected[0], expected[1], expected[3], expected[4], expected[5]}));
  EXPECT_EQ("cf fa " + hex(long_text), expected[2]);

  TestRun t;
  read_translation(t, master, "");
  EXPECT_THROW(language_pack_bytes(t.run, UNTRANSLATED_TODO), FatalError);
  EXPECT_EQ("lang/english.txt:3: FATAL: Put buffer too small\n", t.messages);
  EXPECT_EQ(expected, pack_records(language_pack_bytes(t.run, UNTRANSLATED_NONE)));
}

TEST(LanguagePack, WarningsKeepTheRecord) {
  TestRun t;
  std::string pack = master_pack(t, "A:a\nB:{BLUE x}b\n");
  EXPECT_EQ((Records{"01 61", "02 0f 62", "end"}), pack_records(pack));
  EXPECT_EQ("lang/english.txt:2: Warning: Ignoring trailing letters in command\n", t.messages);
}

// A pack large enough to be encoded on several threads: bytes, messages (in slot order, each at
// its file and line), counts and the location messages are left at must be those of one
// thread, and a fatal report must end the messages where one thread would have stopped.
TEST(LanguagePack, ThreadsChangeNothing) {
  struct Outcome {
    std::string pack;
    std::string messages;
    int32_t warnings;
    std::string file;
    int32_t line;
    bool fatal;
    size_t pieces;
  };
  auto encode = [](int fatal_at, int32_t threads) {
    std::string master;
    std::string translation;
    for (int i = 0; i < 6000; ++i) {
      std::string name = "S" + std::to_string(i);
      const char* text = i == fatal_at ? "{SETX ten}" : i % 1000 == 7 ? "{BLUE x}a" : "{NUM} b";
      master += name + ":" + text + " a master text long enough to need threads " +
                std::to_string(i) + "\n";
      if (i % 3 != 0) continue;
      const char* own = i % 999 == 0 ? "{NUM} {NBSP x}" : "{NUM} c";
      if (i != fatal_at && i % 1000 != 7) translation += name + ":" + own + "\n";
    }
    TestRun t;
    WorkerPool workers(threads - 1);
    t.run.threads = threads;
    t.run.workers = &workers;
    read_translation(t, master, translation);
    Outcome o{};
    try {
      std::vector<std::string> pieces = language_pack_pieces(t.run, UNTRANSLATED_WARNING);
      o.pieces = pieces.size();
      for (const std::string& piece : pieces) o.pack += piece;
      EXPECT_EQ(o.pack, language_pack_bytes(t.run, UNTRANSLATED_WARNING));
    } catch (const FatalError&) {
      o.fatal = true;
    }
    o.messages = t.messages;
    o.warnings = t.diag.warning_count;
    o.file = t.diag.current_file;
    o.line = t.diag.current_line;
    return o;
  };
  for (int fatal_at : {-1, 10, 5900}) {
    SCOPED_TRACE(fatal_at);
    Outcome one = encode(fatal_at, 1);
    EXPECT_EQ(fatal_at != -1, one.fatal);
    EXPECT_NE(std::string::npos, one.messages.find("lang/xx.txt:1: Warning: Ignoring trailing"));
    for (int32_t threads : {2, 3, 8}) {
      SCOPED_TRACE(threads);
      Outcome many = encode(fatal_at, threads);
      EXPECT_EQ(hex(one.pack), hex(many.pack));
      EXPECT_EQ(one.messages, many.messages);
      EXPECT_EQ(one.warnings, many.warnings);
      EXPECT_EQ(one.file, many.file);
      EXPECT_EQ(one.line, many.line);
      EXPECT_EQ(one.fatal, many.fatal);
      if (fatal_at == -1) {
        EXPECT_LT(1u, many.pieces);
      }
    }
  }
}

// Files large enough to be read in pieces on several threads, with every kind of line and
// fault among their lines, in every piece: one thread and several give the same bytes,
// messages, counts and end line, kept going or not, with --lint or not, and a fatal line
// ends the messages where one thread stops.
TEST(LanguagePack, ReadingOnThreadsChangesNothing) {
  auto files = [](int fatal_at, std::string& master, std::string& translation) {
    master = "##case nom\n";
    translation = "##case nom acc\n";
    for (int i = 0; i < 6000; ++i) {
      std::string name = "S" + std::to_string(i);
      master += name + ":{NUM} a master text long enough to need threads " + std::to_string(i) +
                (i % 7 == 0 ? " \r\n" : "\n");
      if (i % 500 == 3) master += "# a comment\n; another\n\n  S1:indented\n";
      if (i % 700 == 5) master += name + " no colon\n" + name + ":twice\n";
      if (i % 900 == 9) master += name + ".nom:{NUM} nom\n";
      if (i == fatal_at) master += "##nosuch pragma\n";
      if (i % 4 == 0) continue;
      const char* own =
          i % 999 == 0 ? "{NUM} {NBSP x}"
                       : "{NUM} eine Übersetzung, lang genug, um auf Threads gelesen zu werden";
      translation += name + ":" + own + (i % 5 == 0 ? "\r\n" : "\n");
      if (i % 600 == 1) translation += "S" + std::to_string(i + 100000) + ":unknown\n";
      if (i % 800 == 2) translation += name + ".acc:{NUM} akk\nno colon\n" + name + ":again\n";
      if (i == fatal_at + 1) translation += "##plural 99\n";
    }
    translation += "S1:no final line feed";
  };
  auto read = [&](int fatal_at, bool keep_going, bool lint, int32_t threads) {
    std::string master;
    std::string translation;
    files(fatal_at, master, translation);
    // Both are read in pieces on three threads or more.
    EXPECT_LT(2 * READ_BYTES_PER_PART, master.size());
    EXPECT_LT(2 * READ_BYTES_PER_PART, translation.size());
    Options options;
    options.keep_going = keep_going;
    options.lint = lint;
    TestRun t(options);
    t.diag.keep_going = keep_going;
    WorkerPool workers(threads - 1);
    t.run.threads = threads;
    t.run.workers = &workers;
    std::string out;
    try {
      read_translation(t, master, translation);
      out = hex(language_pack_bytes(t.run, UNTRANSLATED_WARNING));
    } catch (const FatalError&) {
      out = "fatal";
    }
    return out + "\n" + t.messages + std::to_string(t.diag.warning_count) + " " +
           std::to_string(t.diag.error_count) + " " + t.diag.current_file + ":" +
           std::to_string(t.diag.current_line);
  };
  for (int fatal_at : {-1, 4000}) {
    for (bool keep_going : {false, true}) {
      for (bool lint : {false, true}) {
        SCOPED_TRACE(std::to_string(fatal_at) + (keep_going ? " kept going" : "") +
                     (lint ? " --lint" : ""));
        const std::string one = read(fatal_at, keep_going, lint, 1);
        // Each fault is there to be told, and a fatal line without --keep-going ends the run
        // in the master.
        EXPECT_NE(std::string::npos, one.find("lang/english.txt:12: Error: Line has no ':'"));
        const bool ended = fatal_at != -1 && !keep_going;
        EXPECT_EQ(ended, one.rfind("fatal", 0) == 0);
        EXPECT_EQ(!ended, one.find("lang/xx.txt:3: Warning: String name 'S100001' does not "
                                   "exist in master file") != std::string::npos);
        for (int32_t threads : {2, 3, 8}) {
          SCOPED_TRACE(threads);
          EXPECT_EQ(one, read(fatal_at, keep_going, lint, threads));
        }
      }
    }
  }
}

// Every setting that changes a pack or its messages must reach the parts that helper threads
// encode: one thread and several give the same bytes and messages under each.
TEST(LanguagePack, EverySettingReachesTheParts) {
  std::string master;
  std::string translation;
  for (int i = 0; i < 6000; ++i) {
    std::string name = "S" + std::to_string(i);
    master += name + ":{NUM} a master text\twith a tab, long enough to need threads " +
              std::to_string(i) + "\n";
    if (i % 3 == 0) translation += name + ":{NUM} \x93quoted\x94\n";
  }
  auto encode = [&](const Options& options, int32_t threads, size_t& pieces) {
    TestRun t(options);
    WorkerPool workers(threads - 1);
    t.run.threads = threads;
    t.run.workers = &workers;
    read_translation(t, master, translation);
    std::string pack;
    std::vector<std::string> parts = language_pack_pieces(t.run, options.untranslated_mode);
    pieces = parts.size();
    for (const std::string& part : parts) pack += part;
    return hex(pack) + "\n" + t.messages + std::to_string(t.diag.warning_count);
  };
  Options plain;
  size_t pieces = 0;
  const std::string plain_out = encode(plain, 1, pieces);
  Options todo;
  todo.untranslated_mode = UNTRANSLATED_TODO;
  Options warning;
  warning.untranslated_mode = UNTRANSLATED_WARNING;
  Options lint;
  lint.lint = true;
  Options json;
  json.diagnostics = DiagnosticFormat::JSON;
  json.path_prefix = "game/";
  json.untranslated_mode = UNTRANSLATED_WARNING;
  const struct {
    const char* setting;
    const Options& options;
  } cases[] = {{"-t", todo}, {"-w", warning}, {"--lint", lint}, {"--diagnostics=json", json}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.setting);
    const std::string one = encode(c.options, 1, pieces);
    EXPECT_NE(plain_out, one);  // the setting changes what the run gives
    EXPECT_EQ(one, encode(c.options, 4, pieces));
    EXPECT_LT(1u, pieces);
  }
}

}  // namespace
}  // namespace lexicomp
