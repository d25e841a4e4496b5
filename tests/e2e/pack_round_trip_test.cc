// Round trips that prove the pack decoder. A pack dumped with the file it was made from, its
// dumped texts written back as that file (same names, ids and pragmas) and compiled again,
// gives the same bytes: over the examples, over inputs of the benchmark's generator, over a
// file with every command of the table, and over texts whose plain bytes the game reads as
// codes, which the dump must mark, and which are exactly the texts left out.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "markup/command_table.h"
#include "testing/process.h"

namespace lexicomp {
namespace {

namespace fs = std::filesystem;
using testing_support::ProcessResult;
using testing_support::TempDir;
using testing_support::Workspace;

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// A language file as far as a rewrite needs it: its pragmas, and each string's definition
// lines with their texts.
struct Source {
  std::vector<std::string> pragmas;  // all but "id "
  std::map<std::string, std::vector<std::string>> lines;
  std::map<std::string, std::vector<std::string>> texts;  // the main text first when there is one
  std::map<std::string, bool> copies_master;              // "NAME::"
};

Source read_source(const std::string& text) {
  Source out;
  for (std::string line : split_lines(text)) {
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();
    if (line.rfind("##", 0) == 0 && line.rfind("###", 0) != 0) {
      if (line.rfind("##id ", 0) != 0) out.pragmas.push_back(line);
      continue;
    }
    if (line.empty() || line[0] == '#' || line[0] == ';' || line[0] == ' ') continue;
    size_t colon = line.find(':');
    std::string name = line.substr(0, colon);
    while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.pop_back();
    std::string base = name.substr(0, name.find('.'));
    std::string value = line.substr(colon + 1);
    out.lines[base].push_back(line);
    if (name == base && value == ":") {
      out.copies_master[base] = true;
    } else if (name == base) {
      out.texts[base].insert(out.texts[base].begin(), value);
    } else {
      out.texts[base].push_back(value);
    }
  }
  return out;
}

// A byte the game reads as a code, outside the braces of the text's commands.
bool has_code_byte(const std::string& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '{') {
      i = text.find('}', i);
      if (i == std::string::npos) return false;
      continue;
    }
    auto b = static_cast<unsigned char>(text[i]);
    if ((b >= 0x01 && b <= 0x1F) || (b >= 0x80 && b <= 0x9F)) return true;
  }
  return false;
}

struct DumpLine {
  bool marked;
  uint32_t id;
  std::string name;  // with its ".case"
  std::string base;
  std::string text;
};

std::vector<DumpLine> read_dump(const std::string& out) {
  std::vector<DumpLine> lines;
  for (std::string line : split_lines(out)) {
    bool marked = line.rfind("! ", 0) == 0;
    if (marked) line.erase(0, 2);
    if (line.rfind("0x", 0) != 0) continue;
    size_t blank = line.find(' ');
    size_t colon = line.find(':', blank);
    DumpLine& l = lines.emplace_back();
    l.marked = marked;
    l.id = static_cast<uint32_t>(std::stoul(line.substr(0, blank), nullptr, 16));
    l.name = line.substr(blank + 1, colon - blank - 1);
    l.base = l.name.substr(0, l.name.find('.'));
    l.text = line.substr(colon + 1);
  }
  return lines;
}

// Which strings of `lines` a check of their source texts says can not round-trip: those whose
// texts in the file they were compiled from, the translation's where it has a line for them
// and the master's otherwise, hold a byte the game reads as a code.
std::set<uint32_t> code_byte_ids(const std::vector<DumpLine>& lines, const Source& master,
                                 const Source* translation) {
  std::set<uint32_t> ids;
  for (const DumpLine& line : lines) {
    const std::vector<std::string>* texts = &master.texts.at(line.base);
    std::vector<std::string> own;
    if (translation != nullptr && translation->lines.count(line.base) != 0) {
      if (translation->copies_master.count(line.base) != 0) own.push_back(texts->front());
      auto it = translation->texts.find(line.base);
      if (it != translation->texts.end())
        own.insert(own.end(), it->second.begin(), it->second.end());
      texts = &own;
    }
    for (const std::string& text : *texts) {
      if (has_code_byte(text)) ids.insert(line.id);
    }
  }
  return ids;
}

std::set<uint32_t> marked_ids(const std::vector<DumpLine>& lines) {
  std::set<uint32_t> ids;
  for (const DumpLine& line : lines) {
    if (line.marked) ids.insert(line.id);
  }
  return ids;
}

// The dumped texts as a language file: `source`'s pragmas, then a line per dumped text, with
// "id " pragmas where ids jump in a master file. A marked string keeps its own lines.
std::string rewritten(const std::vector<DumpLine>& lines, const Source& source, bool master) {
  std::set<uint32_t> marked = marked_ids(lines);
  std::string out;
  for (const std::string& pragma : source.pragmas) out += pragma + "\n";
  uint32_t next_id = 0;
  for (const DumpLine& line : lines) {
    bool main = line.name == line.base;
    if (master && main && line.id != next_id) {
      char pragma[32];
      std::snprintf(pragma, sizeof pragma, "##id 0x%X\n", line.id);
      out += pragma;
    }
    if (main) next_id = line.id + 1;
    if (marked.count(line.id) == 0) {
      out += line.name + ":" + line.text + "\n";
    } else if (main && source.lines.count(line.base) != 0) {
      for (const std::string& own : source.lines.at(line.base)) out += own + "\n";
    }
  }
  return out;
}

// One input directory: a master file and translations, under lang/.
struct Input {
  std::string name;
  std::string master;
  std::vector<std::pair<std::string, std::string>> translations;  // file name, bytes
};

void check_round_trips(const Input& input) {
  SCOPED_TRACE(input.name);
  Workspace ws;
  ws.write("lang/english.txt", input.master);
  for (const auto& [file, bytes] : input.translations) ws.write(file, bytes);
  ProcessResult compiled = ws.run();
  ASSERT_EQ(0, compiled.status) << compiled.err;
  const std::string master_pack = ws.read("lang/english.lng");
  Source master = read_source(input.master);

  for (const auto& [file, bytes] : input.translations) {
    SCOPED_TRACE(file);
    ProcessResult run = ws.run({file});
    // A rejected line would fall back to its master text unseen by code_byte_ids.
    ASSERT_EQ("", run.err);
    ASSERT_EQ(0, run.status);
    std::string pack_name = file.substr(0, file.size() - 4) + ".lng";
    std::string pack = ws.read(pack_name);

    ProcessResult dump = ws.run({"--dump=" + pack_name, file});
    std::vector<DumpLine> lines = read_dump(dump.out);
    Source translation = read_source(bytes);
    std::set<uint32_t> colliding = code_byte_ids(lines, master, &translation);
    EXPECT_EQ(colliding, marked_ids(lines));
    if (colliding.empty()) {
      EXPECT_EQ("", dump.err);
      EXPECT_EQ(0, ws.run({"--verify=" + pack_name, file}).status);
    }
    ws.write("lang/zz_again.txt", rewritten(lines, translation, false));
    ProcessResult again = ws.run({"lang/zz_again.txt"});
    ASSERT_EQ(0, again.status) << again.err;
    EXPECT_TRUE(pack == ws.read("lang/zz_again.lng")) << "the translation does not round-trip";
  }

  ProcessResult dump = ws.run({"--dump=lang/english.lng", "lang/english.txt"});
  std::vector<DumpLine> lines = read_dump(dump.out);
  std::set<std::string> names;
  for (const DumpLine& line : lines) names.insert(line.base);
  EXPECT_EQ(master.lines.size(), names.size());  // every master string, by its name
  std::set<uint32_t> colliding = code_byte_ids(lines, master, nullptr);
  EXPECT_EQ(colliding, marked_ids(lines));
  if (colliding.empty()) {
    EXPECT_EQ("", dump.err);
    EXPECT_EQ(0, ws.run({"--verify=lang/english.lng", "lang/english.txt"}).status);
  }
  ws.write("lang/english.txt", rewritten(lines, master, true));
  ProcessResult again = ws.run();
  ASSERT_EQ(0, again.status) << again.err;
  EXPECT_TRUE(master_pack == ws.read("lang/english.lng")) << "the master does not round-trip";
}

TEST(PackRoundTrip, Examples) {
  Input input{"examples", read_file(fs::path(LEXICOMP_EXAMPLES) / "lang/english.txt"), {}};
  input.translations.emplace_back("lang/german.txt",
                                  read_file(fs::path(LEXICOMP_EXAMPLES) / "lang/german.txt"));
  check_round_trips(input);
}

// UTF-8 as the Latin-1 the game reads, for a translation of letters rather than codes: what
// Latin-1 lacks becomes 'x'.
std::string latin1(const std::string& utf8) {
  std::string out;
  for (size_t i = 0; i < utf8.size(); ++i) {
    auto b = static_cast<unsigned char>(utf8[i]);
    if (b < 0x80) {
      out += utf8[i];
      continue;
    }
    size_t length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
    unsigned code = b & (0x3F >> (length - 1));
    for (size_t k = 1; k < length && i + 1 < utf8.size(); ++k)
      code = code << 6 | (utf8[++i] & 0x3F);
    out += code >= 0xA0 && code <= 0xFF ? static_cast<char>(code) : 'x';
  }
  return out;
}

// The generator's inputs: several seeds and sizes. Its translation is UTF-8, whose bytes
// 0x80-0x9F collide with codes, so it goes in both as it is and as Latin-1.
TEST(PackRoundTrip, GeneratedInputs) {
  const fs::path generator = fs::path(LEXICOMP_EXAMPLES) / "../bench/generate.py";
  const struct {
    int strings;
    int seed;
  } sizes[] = {{150, 1}, {150, 2}, {400, 3}, {400, 4}};
  for (const auto& size : sizes) {
    TempDir out;
    std::string command = "python3 '" + generator.string() + "' --strings " +
                          std::to_string(size.strings) + " --seed " + std::to_string(size.seed) +
                          " --out '" + out.path().string() + "' >/dev/null";
    ASSERT_EQ(0, std::system(command.c_str())) << command;
    std::string translation = out.read("lang/translation.txt");
    Input input{std::to_string(size.strings) + " strings, seed " + std::to_string(size.seed),
                out.read("lang/english.txt"),
                {{"lang/translation.txt", translation}, {"lang/latin1.txt", latin1(translation)}}};
    check_round_trips(input);
  }
}

// Every command of the table in a master text and its translation, with and without a case,
// numbered, and in case variants.
TEST(PackRoundTrip, EveryCommandOfTheTable) {
  std::string master = "##name English\n##plural 0\n##gender m f\n##case nom acc\n";
  std::string translation = "##name Other\n##plural 2\n##gender x y\n##case gen\n";
  for (size_t i = 0; i < COMMAND_COUNT; ++i) {
    const CommandDef& row = command_table[i];
    std::string name = "STR_" + std::to_string(i);
    std::string text;
    std::string translated;
    switch (row.emitter) {
      case EMIT_SETX:
        text = translated = "{SETX -3}";
        break;
      case EMIT_SETXY:
        text = translated = "{SETXY 0x10  7}";
        break;
      case EMIT_PLURAL_CHOICE:
        text = "{NUM} {P item items}";
        translated = "{P 0 a b} {NUM}";
        break;
      case EMIT_GENDER_CHOICE:
        text = "{G=f}{G le la} {STRING}";
        translated = "{G=y}{STRING} {G -1 el la}";
        break;
      default:
        text = std::string("{") + row.name + "}";
        translated = "T " + text;
    }
    master += name + ":a" + text + "b\n";
    translation += name + ":" + translated + "\n";
    if ((row.flags & CASE_ALLOWED) != 0) {
      master += name + ".acc:{" + row.name + ".acc} acc\n";
      master += name + ".nom:{" + row.name + ".nom} {0:" + row.name + "} nom\n";
      translation += name + ".gen:{" + row.name + ".gen} gen\n";
    }
  }
  master += "STR_ARGS:{2:NUM} {0:STRING2} {1:COMMA} {P 1 \"\" s}\n";
  translation += "STR_ARGS:{1:COMMA} {P +1 y ys} {2:NUM} {0:STRING}\n";
  master += "##id 0x7FF\nSTR_EDGE:{}\nSTR_NEXT_GROUP:\n##id 0xF000\nSTR_FAR:{{}\n";
  translation += "STR_FAR::\n";
  check_round_trips({"every command", master, {{"lang/other.txt", translation}}});
}

// Plain bytes that the game reads as codes: a tab, a raw NUM, UTF-8's U with diaeresis
// (C3 9C, where 9C is CURRENCY64), in master texts, a case text and translated texts. Words of
// a choice are no plain text.
TEST(PackRoundTrip, PlainBytesReadAsCodesAreMarkedAndLeftOut) {
  std::string master =
      "##case nom\n##gender m f\n"
      "STR_TAB:a\tb\nSTR_NUM:{NUM} raw \x8e\nSTR_UTF8:\xc3\x9c"
      "ber\nSTR_PLAIN:plain\n"
      "STR_CASE:{STRING}\nSTR_CASE.nom:x\x0f{STRING}\nSTR_WORDS:{NUM} {P a\x8e b}\n"
      "STR_LATIN1:\xe9t\xe9 {NBSP}\xa9\n";
  std::string translation =
      "##gender m f\nSTR_NUM:{NUM} ok\nSTR_PLAIN:pl\x9f"
      "ain\nSTR_CASE:{STRING} \x85\x05\n"
      "STR_WORDS:{NUM} {P \x8d\x8d b}\n";
  check_round_trips({"collisions", master, {{"lang/xx.txt", translation}}});
}

}  // namespace
}  // namespace lexicomp
