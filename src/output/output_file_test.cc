#include "output/output_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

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

}  // namespace
}  // namespace lexicomp
