// A run that cannot have the threads it would use does the work itself.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/process.h"

namespace lexicomp {
namespace {

using testing_support::ProcessResult;
using testing_support::run_lexicomp;
using testing_support::Workspace;

// Large enough that the master's texts are parsed, and its pack and the translation's encoded,
// in several parts; with warnings, so that their order across parts shows.
void write_languages(const Workspace& ws) {
  std::string master;
  std::string translation;
  for (int i = 0; i < 12000; ++i) {
    std::string name = "STR_" + std::to_string(i);
    master += name + ":A text of {NUM} words, long enough to fill the pack " + std::to_string(i) +
              (i % 2500 == 9 ? " {BLUE x}" : "") + "\n";
    if (i % 2 == 0) translation += name + ":Ein Text aus {NUM} Worten " + std::to_string(i) + "\n";
  }
  ws.write("lang/english.txt", master);
  ws.write("lang/german.txt", translation);
  ws.write("lang/french.txt", "STR_1:Un texte de {NUM} mots\n");
}

// Under a cap on the memory map, new threads find no room for their stacks, and below that
// a language none for its data. At every cap a run must either write what it writes without
// one, or report "out of memory" for the languages it could not finish and leave their
// outputs unwritten; never abort. Sanitizers map far more than any cap here, so their builds
// cannot run this.
TEST(FewThreads, ARunLeftWithoutThreadsWritesWhatItWouldWithThem) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "a sanitizer's memory map outgrows the cap";
#endif
  const long MB = 1 << 20;
  const char* const outputs[] = {"lang/english.lng", "table/strings.h", "lang/german.lng",
                                 "lang/french.lng"};
  const std::vector<std::vector<std::string>> runs = {{}, {"-w", "lang/german.txt"}, {"--all"}};
  for (const std::vector<std::string>& args : runs) {
    SCOPED_TRACE(args.empty() ? "master run" : args.back());
    Workspace free_run;
    write_languages(free_run);
    ProcessResult expected = free_run.run(args);
    ASSERT_EQ(0, expected.status) << expected.err;
    int written = 0;
    for (long cap : {256, 96, 64, 48, 40, 32, 24, 16}) {
      SCOPED_TRACE(cap);
      Workspace capped;
      write_languages(capped);
      ProcessResult r = run_lexicomp(capped.path(), args, 0, cap * MB);
      if (r.status == 0) {
        ++written;
        EXPECT_EQ(expected.err, r.err);
      } else {
        EXPECT_EQ(1, r.status) << r.err;
        EXPECT_NE(std::string::npos, r.err.find("out of memory\n")) << r.err;
      }
      // An output is the one written without a cap, or, after running out of memory, none.
      for (const char* output : outputs) {
        SCOPED_TRACE(output);
        if (!capped.exists(output)) {
          EXPECT_TRUE(r.status != 0 || !free_run.exists(output));
        } else {
          ASSERT_TRUE(free_run.exists(output));
          EXPECT_EQ(free_run.read(output), capped.read(output));
        }
      }
    }
    EXPECT_LE(1, written);
  }
}

}  // namespace
}  // namespace lexicomp
