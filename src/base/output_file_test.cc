#include "base/output_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <vector>

#include "base/released_files.h"
#include "testing/process.h"

namespace lexicomp {
namespace {

namespace fs = std::filesystem;

// What an attacker may have planted: "link" to "victim", "dangling" to "not-yet", and "file".
void plant_names(testing_support::TempDir& dir) {
  dir.write("victim", "precious");
  fs::create_symlink(dir.path() / "victim", dir.path() / "link");
  fs::create_symlink(dir.path() / "not-yet", dir.path() / "dangling");
  dir.write("file", "old");
}

// A name an attacker planted must never lead a write elsewhere, dangling or not.
TEST(CreateExclusive, RefusesWhateverStandsAtTheName) {
  testing_support::TempDir dir;
  plant_names(dir);
  for (const char* name : {"link", "dangling", "file"}) {
    SCOPED_TRACE(name);
    errno = 0;
    EXPECT_EQ(-1, create_exclusive((dir.path() / name).string()));
    EXPECT_EQ(EEXIST, errno);
  }
  EXPECT_EQ("precious", dir.read("victim"));
  EXPECT_FALSE(fs::exists(dir.path() / "not-yet"));
  EXPECT_EQ("old", dir.read("file"));
}

// Whatever stands at the name is replaced, a link itself and never its target; a failed rename
// leaves it as it was. The replaced file is only held meanwhile, never opened.
TEST(RenameOver, ReplacesWhatStandsAtTheName) {
  testing_support::TempDir dir;
  plant_names(dir);
  ASSERT_EQ(0, ::mkfifo((dir.path() / "fifo").c_str(), 0600));  // opening would block
  for (const char* name : {"link", "dangling", "file", "fifo", "absent"}) {
    SCOPED_TRACE(name);
    dir.write("new", name);
    EXPECT_TRUE(rename_over((dir.path() / "new").string(), (dir.path() / name).string()));
    EXPECT_FALSE(fs::is_symlink(dir.path() / name));
    EXPECT_EQ(name, dir.read(name));
  }
  EXPECT_EQ("precious", dir.read("victim"));
  EXPECT_FALSE(fs::exists(dir.path() / "not-yet"));

  errno = 0;
  EXPECT_FALSE(rename_over((dir.path() / "new").string(), (dir.path() / "file").string()));
  EXPECT_EQ(ENOENT, errno);
  EXPECT_EQ("file", dir.read("file"));
}

TEST(CreateTemporary, NamesAreUniqueBesideThePath) {
  testing_support::TempDir dir;
  std::string base = (dir.path() / "pack.lng").string();
  std::string first;
  std::string second;
  int a = create_temporary(base, first);
  int b = create_temporary(base, second);
  ASSERT_GE(a, 0);
  ASSERT_GE(b, 0);
  EXPECT_NE(first, second);
  EXPECT_EQ(0u, first.rfind(base + ".tmp." + std::to_string(getpid()) + ".", 0));
  EXPECT_TRUE(write_and_close(a, "x"));
  EXPECT_TRUE(write_and_close(b, "y"));
  EXPECT_EQ("x", dir.read(fs::path(first).filename()));
}

// A pipe reads as ended only once every handle of its writing end is closed.
bool write_end_closed(int read_end) {
  char byte;
  return ::read(read_end, &byte, 1) == 0;
}

TEST(ReleasedFiles, EveryHandleIsClosedOnceFinished) {
  for (int count : {0, 1, 3, 40}) {
    SCOPED_TRACE(count);
    std::vector<int> read_ends;
    {
      ReleasedFiles released;
      for (int i = 0; i < count; ++i) {
        int ends[2];
        ASSERT_EQ(0, ::pipe2(ends, O_NONBLOCK | O_CLOEXEC));
        read_ends.push_back(ends[0]);
        released.release(ends[1]);
      }
      // Half the rounds finish explicitly, the others when the owner goes.
      if (count % 2 == 1) {
        released.finish();
        for (int read_end : read_ends) EXPECT_TRUE(write_end_closed(read_end));
      }
    }
    for (int read_end : read_ends) {
      EXPECT_TRUE(write_end_closed(read_end));
      ::close(read_end);
    }
  }
}

// Whether a handle of this process still refers to the file `old` describes.
bool process_holds(const struct stat& old) {
  for (const fs::directory_entry& fd : fs::directory_iterator("/proc/self/fd")) {
    struct stat held = {};
    if (::stat(fd.path().c_str(), &held) == 0 && held.st_dev == old.st_dev &&
        held.st_ino == old.st_ino) {
      return true;
    }
  }
  return false;
}

TEST(ReplaceFile, LetsGoOfTheReplacedFileThroughReleased) {
  testing_support::TempDir dir;
  dir.write("pack", "old");
  const std::string path = (dir.path() / "pack").string();
  struct stat old = {};
  ASSERT_EQ(0, ::stat(path.c_str(), &old));
  int ours = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(ours, 0);
  EXPECT_TRUE(process_holds(old));  // the probe sees a handle when there is one
  ::close(ours);

  Diagnostics diag;
  ReleasedFiles released;
  released.release(replace_file(diag, path, std::vector<std::string>{"n", "e"}, "w").take());
  EXPECT_EQ("new", dir.read("pack"));
  released.finish();
  EXPECT_FALSE(process_holds(old));
}

// Large pieces go to the kernel in several writes; every byte must land once, in order.
TEST(ReplaceFile, WritesLargePiecesWholeAndInOrder) {
  testing_support::TempDir dir;
  const std::string path = (dir.path() / "pack").string();
  std::vector<std::string> pieces;
  std::string expected;
  for (size_t size : {size_t{0}, size_t{1}, size_t{262143}, size_t{262144}, size_t{262145},
                      size_t{3 << 20} + 7}) {
    std::string piece(size, '\0');
    for (size_t i = 0; i < size; ++i) piece[i] = static_cast<char>((i * 7 + pieces.size()) % 251);
    expected += piece;
    pieces.push_back(std::move(piece));
  }
  std::string last(600001, 'z');
  expected += last;
  Diagnostics diag;
  replace_file(diag, path, pieces, last);
  EXPECT_TRUE(dir.read("pack") == expected);
  EXPECT_EQ(expected.size(), fs::file_size(path));
}

}  // namespace
}  // namespace lexicomp
