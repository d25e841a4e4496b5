// Every directory of src/ includes only itself and the directories below it, in the order the
// README's layout section lists them. Unit tests and src/testing are test code and are not
// held to it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The path has to begin with "src/" and use forward slashes, because layer_violations cuts off the
// first four characters and splits the rest at '/'.
struct SourceFile {
  std::string path;  // relative to the repository, "src/output/encoder.h"
  std::string text;
};

// The directories of the README's numbered list "N. `dir`: ...", bottom first.
std::vector<std::string> listed_layers(const std::string& readme) {
  // Leading spaces are allowed, but the backticks and the colon are required, and a directory name
  // with digits or capitals does not match.
  static const std::regex item(R"(^\s*(\d+)\. `([a-z_]+)`:)");
  std::vector<std::string> layers;
  std::istringstream lines(readme);
  for (std::string line; std::getline(lines, line);) {
    std::smatch match;
    // An item counts only if its number is the next one expected, so other numbered lists in the
    // README mostly drop out. With two layers found, "4." is passed over and a later "3." is still
    // taken.
    if (std::regex_search(line, match, item) && std::stoul(match[1].str()) == layers.size() + 1) {
      layers.push_back(match[2].str());
    }
  }
  return layers;
}

// One line per include of a directory that is above the including file's, or per file of a
// directory that the list lacks. src/main.cc stands above every layer.
std::vector<std::string> layer_violations(const std::vector<std::string>& layers,
                                          const std::vector<SourceFile>& files) {
  std::map<std::string, size_t> rank;
  // Rank 0 is the bottom layer, so a larger rank means a higher layer.
  for (size_t i = 0; i < layers.size(); ++i) rank[layers[i]] = i;
  // Only quoted includes with a slash match, and the capture is the first path component. Neither
  // <output/x.h> nor "a.h" is checked.
  static const std::regex include(R"(^\s*#\s*include\s*"([^"/]+)/)");
  std::vector<std::string> faults;
  for (const SourceFile& file : files) {
    std::string rest = file.path.substr(4);  // behind "src/"
    size_t slash = rest.find('/');
    // A file directly in src/ keeps this value, one more than the highest rank, so no include can
    // be above it.
    size_t own = layers.size();
    if (slash != std::string::npos) {
      std::string dir = rest.substr(0, slash);
      auto found = rank.find(dir);
      if (found == rank.end()) {
        // Without a rank there is nothing to compare with, so the file gets this one fault and its
        // includes are not examined.
        faults.push_back(file.path + ": the README's list of layers has no " + dir);
        continue;
      }
      own = found->second;
    }
    std::istringstream lines(file.text);
    int number = 0;
    for (std::string line; std::getline(lines, line);) {
      ++number;
      std::smatch match;
      if (!std::regex_search(line, match, include)) continue;
      auto target = rank.find(match[1].str());
      // Directories outside the list, such as gtest, are ignored, and an equal rank is a layer
      // including itself. From base (0), run (1) is a fault; from run, base is not.
      if (target == rank.end() || target->second <= own) continue;
      faults.push_back(file.path + ":" + std::to_string(number) + ": includes " + match[1].str() +
                       "/, a layer above " + layers[std::min(own, layers.size() - 1)]);
    }
  }
  return faults;
}

bool is_test_code(const std::string& path) {
  // Searching backwards from position 0 can match only at the start, which makes this a prefix
  // test. The size check keeps the subtraction of the suffix's 8 characters from wrapping around.
  return path.rfind("src/testing/", 0) == 0 ||
         (path.size() > 8 && path.compare(path.size() - 8, 8, "_test.cc") == 0);
}

// A file that can't be opened yields an empty string, not an error; for the README, the layer
// count assertion then fails.
std::string read_all(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += line + "\n";
  return out;
}

TEST(IncludeLayers, EveryIncludeUnderSrcLooksDown) {
  const fs::path root = LEXICOMP_SOURCE_DIR;
  const std::vector<std::string> layers = listed_layers(read_all(root / "README.md"));
  ASSERT_GE(layers.size(), 2u) << "README.md lists no layers";
  std::vector<SourceFile> files;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root / "src")) {
    std::string ext = entry.path().extension().string();
    if (!entry.is_regular_file() || (ext != ".h" && ext != ".cc")) continue;
    // The generic form has forward slashes on every platform, as is_test_code and layer_violations
    // need.
    std::string path = fs::relative(entry.path(), root).generic_string();
    if (!is_test_code(path)) files.push_back({path, read_all(entry.path())});
  }
  // Directory iteration has no specified order; sorting keeps the fault list the same between
  // runs.
  std::sort(files.begin(), files.end(),
            [](const SourceFile& a, const SourceFile& b) { return a.path < b.path; });
  // Guards against passing merely because the walk found few or no files.
  ASSERT_GT(files.size(), 20u);
  // Comparing joined text with "" makes a failure print every fault at once.
  EXPECT_EQ("", joined(layer_violations(layers, files)));
}

TEST(IncludeLayers, TheCheckFindsWhatBreaksTheOrder) {
  // Item 4 comes before item 3 here to show that an out-of-turn number is skipped without ending
  // the list.
  const std::vector<std::string> layers = listed_layers(
      "intro\n  1. `base`: ground\n  2. `run`: state\n  4. `skipped`: no\n"
      "  3. `output`: packs\n");
  ASSERT_EQ((std::vector<std::string>{"base", "run", "output"}), layers);
  const struct {
    SourceFile file;
    const char* faults;
  } cases[] = {
      {{"src/output/a.cc", "#include \"run/run.h\"\n#include \"base/x.h\"\n"}, ""},
      {{"src/run/a.h", "#include \"run/b.h\"\n#include <output/x.h>\n"}, ""},
      {{"src/base/a.h", "\n#include \"run/run.h\"\n"},
       "src/base/a.h:2: includes run/, a layer above base\n"},
      {{"src/run/a.cc", "  #  include \"output/pack.h\"\n"},
       "src/run/a.cc:1: includes output/, a layer above run\n"},
      {{"src/main.cc", "#include \"output/pack.h\"\n"}, ""},
      {{"src/extra/a.h", "#include \"base/x.h\"\n"},
       "src/extra/a.h: the README's list of layers has no extra\n"},
      {{"src/base/a.h", "#include \"a.h\"\n#include \"gtest/gtest.h\"\n"}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file.path + ": " + c.file.text);
    EXPECT_EQ(c.faults, joined(layer_violations(layers, {c.file})));
  }
}

TEST(IncludeLayers, TestCodeIsNotHeldToTheOrder) {
  EXPECT_TRUE(is_test_code("src/testing/test_run.h"));
  EXPECT_TRUE(is_test_code("src/base/diagnostics_test.cc"));
  EXPECT_FALSE(is_test_code("src/base/diagnostics.cc"));
  // The suffix includes the underscore, so a file named just test.cc is ordinary code.
  EXPECT_FALSE(is_test_code("src/base/test.cc"));
}

}  // namespace
