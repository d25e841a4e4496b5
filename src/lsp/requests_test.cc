/*
 * Runs hover, completion and go-to-definition against a small master and short translation texts,
 * with no server and no files. The fixture loads the master; a test makes a document, asks for a
 * reply at a line and column counted from 0, and reads the JSON that comes back. A null reply
 * means there is nothing to show at that place. The expected lines and columns are counted from
 * MASTER and the sample texts, so editing those shifts the numbers in the tests.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lsp/completion.h"
#include "lsp/definition.h"
#include "lsp/hover.h"

namespace lexicomp {
namespace {

using nlohmann::json;

const char* const MASTER_URI = "file:///game/lang/english.txt";

// A comment on the file's first line, one with two blanks after its '#', a pragma between
// definitions, and commands whose argument slots are numbered and counted.
const std::string MASTER =
    "# Greets the player\n"
    "#  twice\n"
    "STR_HELLO:Hello {STRING}\n"
    "##gender m f\n"
    "; costs\n"
    "STR_COST:{1:STRING} {COMMA} {STRING2} and{NBSP}{P item items}\n"
    "STR_HAT:Hat\n";

// The master is loaded anew for each test, as gtest makes a fresh fixture object every time.
class Requests : public ::testing::Test {
 protected:
  void SetUp() override {
    checked_.load(MASTER, true);
    // A fatal failure here keeps the test body from running, so a master that does not load is
    // reported once, at its cause.
    ASSERT_NE(checked_.master(), nullptr);
  }
  Document document(const std::string& text) {
    Document d;
    d.uri = "file:///game/lang/german.txt";
    d.name = "lang/german.txt";
    set_text(d, text);
    return d;
  }
  // The place holds a reference to checked_, not a copy, so it must not outlive the fixture.
  MasterPlace place() { return {checked_, MASTER_URI}; }

  CheckedMaster checked_;
};

TEST_F(Requests, HoverShowsANamesMasterTextAndCommentAndWhatACommandTakes) {
  // The same line stands in MASTER, so the hover's master text is this string without the 9 bytes
  // of "STR_COST:".
  const std::string cost = "STR_COST:{1:STRING} {COMMA} {STRING2} and{NBSP}{P item items}";
  const Document d = document("STR_HELLO:Hallo {STRING}\n" + cost + "\n");
  struct Case {
    int64_t line;
    int64_t column;
    std::string value;  // empty: no hover
    int64_t start = 0;
    int64_t end = 0;
  };
  const std::vector<Case> cases = {
      {0, 0, "STR_HELLO, lang/english.txt line 3:\nHello {STRING}\n\nGreets the player\n twice", 0,
       9},
      {0, 9, "STR_HELLO, lang/english.txt line 3:\nHello {STRING}\n\nGreets the player\n twice", 0,
       9},
      {1, 2, "STR_COST, lang/english.txt line 6:\n" + cost.substr(9) + "\n\ncosts", 0, 8},
      {0, 12, ""},
      {1, 10,
       "{STRING}: prints a run-time argument (code 0x88); takes argument 1; may take a case "
       "(.case)",
       9, 19},
      // Behind a numbered command, the slots count on from its number.
      {1, 22, "{COMMA}: prints a run-time argument (code 0x8B); takes argument 2", 20, 27},
      {1, 30,
       "{STRING2}: prints a run-time argument (code 0x06); takes arguments 3 to 4; may take a "
       "case (.case)",
       28, 37},
      {1, 43, "{NBSP}: the character \xC2\xA0 (byte 0xA0); takes no argument", 41, 47},
      {1, 48,
       "{P}: a plural choice: the word for the number in the argument before it, by the "
       "language's plural form",
       47, 61},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.line) + ":" + std::to_string(c.column));
    json reply = hover_at(place(), d, c.line, c.column);
    if (c.value.empty()) {
      EXPECT_TRUE(reply.is_null()) << reply.dump();
      continue;
    }
    ASSERT_TRUE(reply.is_object());
    EXPECT_EQ(reply["contents"]["value"], c.value);
    EXPECT_EQ(reply["range"]["start"]["character"], c.start);
    EXPECT_EQ(reply["range"]["end"]["character"], c.end);
  }
}

// Keeps the order of the reply, so comparing the labels checks the order of the items too.
std::vector<std::string> labels(const json& reply) {
  std::vector<std::string> out;
  for (const json& item : reply["items"]) out.push_back(item["label"]);
  return out;
}

TEST_F(Requests, CompletionOffersTheNamesTheFileLacksAndTheCommands) {
  // STR_HAT has its line; the line being typed does not count as one, colon or not.
  json reply = completion_at(place(), document("STR_HAT:Hut\nSTR_H"), 1, 5);
  EXPECT_EQ(labels(reply), (std::vector<std::string>{"STR_HELLO"}));
  EXPECT_EQ(reply["isIncomplete"], false);
  EXPECT_EQ(reply["items"][0]["detail"], "Hello {STRING}");
  EXPECT_EQ(reply["items"][0]["textEdit"]["range"]["end"]["character"], 5);

  reply = completion_at(place(), document("STR_HELLO:x"), 0, 9);
  EXPECT_EQ(labels(reply), (std::vector<std::string>{"STR_HELLO"}));
  // A case is typed, not completed.
  EXPECT_TRUE(completion_at(place(), document("STR_HELLO.ge"), 0, 12).is_null());

  reply = completion_at(place(), document("STR_HAT:{CO}"), 0, 11);
  // The expected order is not alphabetical, so sorting the commands by name would break this.
  EXPECT_EQ(labels(reply), (std::vector<std::string>{"COMPANY", "COMMA", "COPYRIGHT"}));
  EXPECT_EQ(reply["items"][1]["detail"], "takes 1 argument");
  // The edit replaces "CO", bytes 9 to 11, and leaves the braces that are already typed.
  EXPECT_EQ(reply["items"][1]["textEdit"]["range"]["start"]["character"], 9);
  EXPECT_EQ(reply["items"][1]["textEdit"]["range"]["end"]["character"], 11);
  reply = completion_at(place(), document("STR_HAT:{"), 0, 9);
  for (const json& item : reply["items"]) {
    const std::string label = item["label"];
    // "{}" and "{{}" are typed whole.
    EXPECT_TRUE(!label.empty() && label != "{") << label;
    if (label == "STRING2") {
      EXPECT_EQ(item["detail"], "takes 2 arguments");
    } else if (label == "BLUE") {
      EXPECT_EQ(item["detail"], "takes no argument");
    }
  }
}

TEST_F(Requests, CompletionSaysWhenThereAreMoreNamesThanItOffers) {
  // Exactly the limit must still count as complete; one name more fills the list to the same size
  // and marks it incomplete.
  for (size_t count : {MAX_COMPLETIONS, MAX_COMPLETIONS + 1}) {
    std::string master;
    for (size_t k = 0; k < count; ++k) master += "STR_" + std::to_string(k) + ":x\n";
    CheckedMaster many;
    many.load(master, true);
    // The typed "STR_" fits every generated name, so the limit alone decides how many come back.
    json reply = completion_at({many, MASTER_URI}, document("STR_"), 0, 4);
    EXPECT_EQ(reply["items"].size(), MAX_COMPLETIONS) << count;
    EXPECT_EQ(reply["isIncomplete"], count > MAX_COMPLETIONS) << count;
  }
}

TEST_F(Requests, DefinitionGoesToTheMasterLineFromTheNameOnly) {
  const Document d = document("STR_HELLO.nom:Hallo");
  json reply = definition_at(place(), d, 0, 3);
  ASSERT_TRUE(reply.is_object());
  EXPECT_EQ(reply["uri"], MASTER_URI);
  EXPECT_EQ(reply["range"]["start"], (json{{"line", 2}, {"character", 0}}));
  EXPECT_EQ(reply["range"]["end"], (json{{"line", 2}, {"character", 9}}));
  // Column 13 is the ':' right after ".nom", so the case and the name's end still lead to the
  // master. Column 16 is inside the text.
  EXPECT_TRUE(definition_at(place(), d, 0, 13).is_object());
  EXPECT_TRUE(definition_at(place(), d, 0, 16).is_null());
  EXPECT_TRUE(definition_at(place(), document("STR_NONE:x"), 0, 2).is_null());
}

}  // namespace
}  // namespace lexicomp
