// lexicomp --lsp over its standard streams, spoken to byte by byte: what it publishes against
// what --check --keep-going says of the same text, edits, the master changing, and the replies
// to malformed input.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "lsp/framing.h"
#include "testing/piped_lexicomp.h"
#include "testing/process.h"

namespace lexicomp {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing_support::PipedLexicomp;
using testing_support::Workspace;
using namespace std::chrono_literals;

const char* const MASTER =
    "##name English\n##plural 0\n##case acc\n"
    "# The name of a town.\n# Shown on the map.\n"
    "STR_TOWN            :{TOWN}\n"
    "STR_CARGO           :{NUM} {P crate crates}\n"
    "STR_COST            :{BLACK}Cost: {CURRENCY}\n"
    "STR_COST.acc        :cost\n"
    "STR_GREETING        :Hello, {STRING}!\n"
    "STR_EXTRA           :Extra\n";

// A fatal problem, two errors and two warnings.
const char* const GERMAN =
    "##name Deutsch\n##plural 0\n"
    "STR_TOWN            :{TOWN}\n"
    "STR_CARGO           :{NUM} {P Kiste}\n"
    "STR_COST            :{BLACK}Kosten: {NUM}\n"
    "STR_BOGUS           :Unsinn\n"
    "STR_GREETING        :Hallo, {STRING}! {FOO}\n"
    "STR_TOWN            :again\n";

std::string uri_of(const Workspace& ws, const std::string& relative) {
  return "file://" + (ws.path() / relative).string();
}

// Line (from 0), severity and message: what a client shows of a diagnostic.
using Shown = std::tuple<int64_t, int, std::string>;

// What `lexicomp --check --keep-going --diagnostics=json FILE` says of FILE, as a client
// would be shown it: line 0, about the whole file, on the first line.
std::vector<Shown> cli_diagnostics(const fs::path& dir, const std::string& file) {
  testing_support::ProcessResult result =
      testing_support::run_lexicomp(dir, {"--check", "--keep-going", "--diagnostics=json", file});
  std::vector<Shown> shown;
  std::istringstream lines(result.err);
  for (std::string line; std::getline(lines, line);) {
    json d = json::parse(line);
    if (d["file"] != file) continue;
    int64_t at = d["line"].get<int64_t>();
    shown.emplace_back(at > 0 ? at - 1 : 0, d["level"] == "warning" ? 2 : 1,
                       d["message"].get<std::string>());
  }
  return shown;
}

std::vector<Shown> shown_of(const json& publish) {
  std::vector<Shown> shown;
  for (const json& d : publish["params"]["diagnostics"]) {
    shown.emplace_back(d["range"]["start"]["line"].get<int64_t>(), d["severity"].get<int>(),
                       d["message"].get<std::string>());
  }
  return shown;
}

// A client that nobody else wrote is the Neovim test; this one sends the bytes a test names.
class Client {
 public:
  explicit Client(const Workspace& ws) : server_(ws.path(), {"--lsp"}) {}

  bool send_raw(const std::string& bytes) { return server_.send(bytes); }
  bool send(const json& message) { return server_.send(framed(message.dump())); }
  void request(int id, const std::string& method, const json& params) {
    send({{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", params}});
  }
  void notify(const std::string& method, const json& params) {
    send({{"jsonrpc", "2.0"}, {"method", method}, {"params", params}});
  }
  void initialize(const Workspace& ws) {
    request(1, "initialize", {{"rootUri", "file://" + ws.path().string()}, {"capabilities", {}}});
    ASSERT_TRUE(reply(1).contains("result"));
    notify("initialized", json::object());
  }

  // The next message that `wanted` accepts; the others before it are kept in `passed`.
  json next(const std::function<bool(const json&)>& wanted,
            std::chrono::milliseconds timeout = 10s) {
    auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      Frame frame;
      while (reader_.next(frame)) {
        EXPECT_TRUE(frame.ok) << frame.fault;
        json message = json::parse(frame.body);
        if (wanted(message)) return message;
        passed.push_back(message);
      }
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          end - std::chrono::steady_clock::now());
      if (left.count() <= 0) return nullptr;
      // What came while a large message was sent is in the output already.
      if (server_.out().size() == fed_) {
        server_.read_out_until([&](const std::string& out) { return out.size() > fed_; }, left);
      }
      if (server_.out().size() == fed_) return nullptr;
      reader_.feed(std::string_view(server_.out()).substr(fed_));
      fed_ = server_.out().size();
    }
  }
  json reply(int id, std::chrono::milliseconds timeout = 10s) {
    return next([&](const json& m) { return m.contains("id") && m["id"] == id; }, timeout);
  }
  // The next diagnostics of `uri` that `accept` takes: the server may publish a state between
  // two changes sent one after the other, and the test waits for the one it is after.
  json diagnostics(
      const std::string& uri,
      const std::function<bool(const json&)>& accept = [](const json&) { return true; }) {
    return next([&](const json& m) {
      return m.value("method", "") == "textDocument/publishDiagnostics" &&
             m["params"]["uri"] == uri && accept(m);
    });
  }
  int finish() {
    request(900, "shutdown", nullptr);
    reply(900);
    notify("exit", nullptr);
    return server_.wait(10s);
  }
  PipedLexicomp& server() { return server_; }

  std::vector<json> passed;

 private:
  PipedLexicomp server_;
  MessageReader reader_;
  size_t fed_ = 0;  // of the server's output, given to the reader
};

json text_document(const std::string& uri, const std::string& text, int version = 1) {
  return {{"textDocument",
           {{"uri", uri}, {"languageId", "lexicomp"}, {"version", version}, {"text", text}}}};
}

json change(const std::string& uri, int version, int line, int from, int to_line, int to,
            const std::string& text) {
  json range = {{"start", {{"line", line}, {"character", from}}},
                {"end", {{"line", to_line}, {"character", to}}}};
  return {{"textDocument", {{"uri", uri}, {"version", version}}},
          {"contentChanges", {{{"range", range}, {"text", text}}}}};
}

// The master and GERMAN on disk, and a client that opened GERMAN and was given its first
// diagnostics (null when none came).
struct GermanOpened {
  GermanOpened() : client(with_files(ws)), uri(uri_of(ws, "lang/de.txt")) {
    client.initialize(ws);
    client.notify("textDocument/didOpen", text_document(uri, GERMAN));
    first = client.diagnostics(uri);
  }
  static const Workspace& with_files(const Workspace& files) {
    files.write("lang/english.txt", MASTER);
    files.write("lang/de.txt", GERMAN);
    return files;
  }
  Workspace ws;
  Client client;
  std::string uri;
  json first;
};

TEST(LanguageServer, PublishesWhatCheckKeepGoingSaysAndFollowsEditsAndTheMaster) {
  GermanOpened opened;
  auto& [ws, client, uri, first] = opened;
  ASSERT_FALSE(first.is_null());
  std::vector<Shown> expected = cli_diagnostics(ws.path(), "lang/de.txt");
  ASSERT_EQ(expected.size(), 5u);
  EXPECT_EQ(shown_of(first), expected);
  EXPECT_EQ(first["params"]["version"], 1);

  // Fix the plural (line 3, "{P Kiste}" -> "{P Kiste Kisten}") and break the greeting's
  // argument, in two incremental changes; the text on disk stays as it was.
  std::string edited = GERMAN;
  edited.replace(edited.find("{P Kiste}"), 9, "{P Kiste Kisten}");
  edited.replace(edited.find("{STRING}!"), 8, "{NUM}");
  client.notify("textDocument/didChange", change(uri, 2, 3, 34, 3, 34, " Kisten"));
  client.notify("textDocument/didChange", change(uri, 3, 6, 28, 6, 36, "{NUM}"));
  json second = client.diagnostics(uri, [](const json& m) { return m["params"]["version"] == 3; });
  ASSERT_FALSE(second.is_null());
  EXPECT_EQ(second["params"]["version"], 3);
  Workspace on_disk;
  on_disk.write("lang/english.txt", MASTER);
  on_disk.write("lang/de.txt", edited);
  EXPECT_EQ(shown_of(second), cli_diagnostics(on_disk.path(), "lang/de.txt"));
  EXPECT_EQ(ws.read("lang/de.txt"), GERMAN);

  // The master opened and given STR_BOGUS: the translation is checked again against it.
  const std::string master_uri = uri_of(ws, "lang/english.txt");
  client.notify("textDocument/didOpen", text_document(master_uri, MASTER));
  json master_first = client.diagnostics(master_uri);
  EXPECT_EQ(master_first["params"]["diagnostics"].size(), 0u);
  client.notify("textDocument/didChange",
                change(master_uri, 2, 11, 0, 11, 0, "STR_BOGUS           :Nonsense\n"));
  on_disk.write("lang/english.txt", std::string(MASTER) + "STR_BOGUS           :Nonsense\n");
  std::vector<Shown> now = cli_diagnostics(on_disk.path(), "lang/de.txt");
  json third = client.diagnostics(uri, [&](const json& m) { return shown_of(m) == now; });
  ASSERT_FALSE(third.is_null()) << "not checked again against the changed master";
  EXPECT_EQ(now.size(), shown_of(second).size() - 1) << "the unknown name is known now";

  // Closed, a file's diagnostics are cleared.
  client.notify("textDocument/didClose", {{"textDocument", {{"uri", uri}}}});
  json cleared = client.diagnostics(uri);
  EXPECT_EQ(cleared["params"]["diagnostics"].size(), 0u);
  EXPECT_EQ(client.finish(), 0);
  EXPECT_EQ(ws.read("lang/english.txt"), MASTER);
  EXPECT_FALSE(ws.exists("lang/de.lng"));
  EXPECT_TRUE(testing_support::temporary_files(ws.path()).empty());
}

TEST(LanguageServer, AMasterRewrittenWithinOneTimeStampIsReadAgainOnSave) {
  GermanOpened opened;
  auto& [ws, client, uri, first] = opened;
  ASSERT_FALSE(first.is_null());
  // STR_EXTRA becomes STR_BOGUS in place: the same size, inode and time stamp, as a coarse
  // clock or a tool that keeps times would leave it. Only the save says it changed.
  std::string renamed = MASTER;
  renamed.replace(renamed.find("STR_EXTRA"), 9, "STR_BOGUS");
  const fs::path master = ws.path() / "lang/english.txt";
  const fs::file_time_type stamp = fs::last_write_time(master);
  auto inode_of = [](const fs::path& file) {
    struct stat status {};
    return ::stat(file.c_str(), &status) == 0 ? status.st_ino : 0;
  };
  const auto inode = inode_of(master);
  ws.write("lang/english.txt", renamed);
  fs::last_write_time(master, stamp);
  ASSERT_EQ(inode_of(master), inode);
  client.notify("textDocument/didSave", {{"textDocument", {{"uri", uri}}}});
  std::vector<Shown> now = cli_diagnostics(ws.path(), "lang/de.txt");
  ASSERT_EQ(now.size(), shown_of(first).size() - 1);
  json second = client.diagnostics(uri, [&](const json& m) { return shown_of(m) == now; });
  EXPECT_FALSE(second.is_null()) << "the master's new text was not read";
  EXPECT_EQ(client.finish(), 0);
}

TEST(LanguageServer, ACharacterTheSetLacksIsAnErrorAtItsPlaceInUtf16Units) {
  Workspace ws;
  ws.write("lang/english.txt", MASTER);
  Client client(ws);
  client.initialize(ws);
  const std::string uri = uri_of(ws, "lang/de.txt");
  // U+1F600 takes two UTF-16 units, so the check mark after it starts at column 24 + 2.
  std::string text =
      "STR_TOWN            :\xF0\x9F\x98\x80\xE2\x9C\x93{TOWN}\n"
      "STR_EXTRA           :\xE2\x80\x9CMehr\xE2\x80\x9D \xE2\x82\xAC\n";
  client.notify("textDocument/didOpen", text_document(uri, text));
  json published = client.diagnostics(uri);
  ASSERT_FALSE(published.is_null());
  std::vector<std::tuple<int64_t, int64_t, int64_t, int, std::string>> got;
  for (const json& d : published["params"]["diagnostics"]) {
    got.emplace_back(d["range"]["start"]["line"], d["range"]["start"]["character"],
                     d["range"]["end"]["character"], d["severity"], d["message"]);
  }
  std::vector<std::tuple<int64_t, int64_t, int64_t, int, std::string>> expected = {
      {0, 21, 23, 1,
       "'\xF0\x9F\x98\x80' (U+1F600) is not in the game's character set and has no stand-in"},
      {0, 23, 24, 1,
       "'\xE2\x9C\x93' (U+2713) is not in the game's character set and has no "
       "stand-in"},
      {1, 21, 22, 2,
       "'\xE2\x80\x9C' (U+201C) is not in the game's character set: checked as its stand-in "
       "\""},
      {1, 26, 27, 2,
       "'\xE2\x80\x9D' (U+201D) is not in the game's character set: checked as its stand-in "
       "\""},
  };
  EXPECT_EQ(got, expected) << published.dump(1);
  EXPECT_EQ(client.finish(), 0);
}

TEST(LanguageServer, AWorkspaceAboveTheGameFindsTheMasterBesideTheFile) {
  // The client names the repository; the game's lang/ is in a subdirectory of it.
  Workspace ws;
  ws.write("game/lang/english.txt", MASTER);
  Client client(ws);
  client.initialize(ws);
  const std::string uri = uri_of(ws, "game/lang/de.txt");
  client.notify("textDocument/didOpen", text_document(uri, "STR_BOGUS :x\nSTR_TOWN :{TOWN}\n"));
  json published = client.diagnostics(uri);
  ASSERT_FALSE(published.is_null());
  EXPECT_EQ(shown_of(published),
            (std::vector<Shown>{{0, 2, "String name 'STR_BOGUS' does not exist in master file"}}));
  client.request(5, "textDocument/definition",
                 {{"textDocument", {{"uri", uri}}}, {"position", {{"line", 1}, {"character", 3}}}});
  json found = client.reply(5)["result"];
  EXPECT_EQ(found["uri"], uri_of(ws, "game/lang/english.txt"));
  EXPECT_EQ(found["range"]["start"]["line"], 5);
  EXPECT_EQ(client.finish(), 0);
}

// A name that is not UTF-8 is shown converted where lexicomp prints it; the editor's file is
// still the one its messages are about.
TEST(LanguageServer, AFileWhoseNameIsNotUtf8HasItsDiagnostics) {
  Workspace ws;
  ws.write("lang/english.txt", MASTER);
  Client client(ws);
  client.initialize(ws);
  const std::string uri = "file://" + (ws.path() / "lang").string() + "/de%E9.txt";
  client.notify("textDocument/didOpen", text_document(uri, "STR_BOGUS :x\n"));
  json published = client.diagnostics(uri);
  ASSERT_FALSE(published.is_null());
  EXPECT_EQ(shown_of(published),
            (std::vector<Shown>{{0, 2, "String name 'STR_BOGUS' does not exist in master file"}}));
  EXPECT_EQ(client.finish(), 0);
}

TEST(LanguageServer, AFileReadAsLatin1HasTheDiagnosticsOfItsBytes) {
  // Code bytes, the euro sign's byte and a tab, as an editor set to Latin-1 shows and sends
  // them: no character of them is foreign, and the faults are those of the file's bytes.
  Workspace ws;
  ws.write("lang/english.txt", MASTER);
  const std::string bytes =
      "STR_TOWN            :\x85{TOWN}\xA4\x09\x9F\n"
      "STR_EXTRA           :\x8E {NUM}\n";
  ws.write("lang/de.txt", bytes);
  std::string latin1_view;
  for (unsigned char byte : bytes) {
    if (byte < 0x80) {
      latin1_view += static_cast<char>(byte);
    } else {
      latin1_view += static_cast<char>(0xC0 | (byte >> 6));
      latin1_view += static_cast<char>(0x80 | (byte & 0x3F));
    }
  }
  Client client(ws);
  client.initialize(ws);
  const std::string uri = uri_of(ws, "lang/de.txt");
  client.notify("textDocument/didOpen", text_document(uri, latin1_view));
  json published = client.diagnostics(uri);
  ASSERT_FALSE(published.is_null());
  std::vector<Shown> expected = cli_diagnostics(ws.path(), "lang/de.txt");
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(shown_of(published), expected);
  EXPECT_EQ(client.finish(), 0);
}

// One malformed piece of input, and what the server answers to it: an error code with the id
// it names (null where it names none), or nothing.
struct Malformed {
  const char* what;
  std::string bytes;
  int code;  // 0: no reply
  json id;
};

std::string body(const json& message) { return framed(message.dump()); }

std::vector<Malformed> malformed_cases() {
  std::string big_text(20 << 20, 'x');
  return {
      {"a Content-Length that is no number", "Content-Length: 12x\r\n\r\n{\"jsonrpc\":\"2.0\"}",
       -32700, nullptr},
      {"no Content-Length at all", "Content-Type: application/json\r\n\r\n{}", -32700, nullptr},
      {"a Content-Length past the limit", "Content-Length: 99999999999\r\n\r\n{}", -32700, nullptr},
      {"a Content-Length that promises more than comes",
       "Content-Length: 400\r\n\r\n{\"jsonrpc\":\"2.0\",\"id\":5,\"method\":\"shutdown\"}", -32700,
       nullptr},
      {"invalid JSON", framed("{\"jsonrpc\": \"2.0\", \"id\": 5, \"method\": "), -32700, nullptr},
      {"invalid UTF-8 in a string",
       framed("{\"jsonrpc\":\"2.0\",\"id\":5,\"method\":\"\xC3\x28\"}"), -32700, nullptr},
      {"an unknown method", body({{"jsonrpc", "2.0"}, {"id", 5}, {"method", "frob/nicate"}}),
       -32601, 5},
      {"a request without params",
       body({{"jsonrpc", "2.0"}, {"id", "h"}, {"method", "textDocument/hover"}}), -32602, "h"},
      {"a position of the wrong type",
       body({{"jsonrpc", "2.0"},
             {"id", 6},
             {"method", "textDocument/definition"},
             {"params",
              {{"textDocument", {{"uri", "file:///x"}}},
               {"position", {{"line", "one"}, {"character", 0}}}}}}),
       -32602, 6},
      {"a message of 20 MB",
       body({{"jsonrpc", "2.0"},
             {"id", 7},
             {"method", "textDocument/hover"},
             {"params", {{"textDocument", {{"uri", "file:///x"}}}, {"padding", big_text}}}}),
       -32602, 7},
      {"a notification sent as a request",
       body({{"jsonrpc", "2.0"},
             {"id", 8},
             {"method", "textDocument/didOpen"},
             {"params", text_document("file:///x/lang/de.txt", "STR_TOWN :x\n")}}),
       -32600, 8},
      {"not an object", framed("[1, 2, 3]"), -32600, nullptr},
      {"no jsonrpc member", framed("{\"id\": 9, \"method\": \"shutdown\"}"), -32600, 9},
      {"an id that is an object", framed("{\"jsonrpc\":\"2.0\",\"id\":{},\"method\":\"x\"}"),
       -32600, nullptr},
      {"an unknown notification", body({{"jsonrpc", "2.0"}, {"method", "$/frob"}}), 0, nullptr},
      {"a notification with bad params",
       body({{"jsonrpc", "2.0"}, {"method", "textDocument/didChange"}, {"params", {{"x", 1}}}}), 0,
       nullptr},
      {"a reply to nothing the server asked", framed("{\"jsonrpc\":\"2.0\",\"id\":3,\"result\":1}"),
       0, nullptr},
  };
}

TEST(LanguageServer, EveryMalformedMessageGetsItsReplyAndTheNextRequestIsAnswered) {
  Workspace ws;
  ws.write("lang/english.txt", MASTER);
  for (const Malformed& c : malformed_cases()) {
    SCOPED_TRACE(c.what);
    Client client(ws);
    client.initialize(ws);
    ASSERT_TRUE(client.send_raw(c.bytes));
    client.request(77, "textDocument/hover",
                   {{"textDocument", {{"uri", "file:///nowhere.txt"}}},
                    {"position", {{"line", 0}, {"character", 0}}}});
    // A sanitizer build under load takes its time over 20 MB of JSON.
    json answered = client.reply(77, 120s);
    ASSERT_FALSE(answered.is_null()) << "no answer after it";
    EXPECT_EQ(answered["result"], nullptr);
    std::vector<json> errors;
    for (const json& m : client.passed) {
      if (m.contains("error")) errors.push_back(m);
    }
    if (c.code == 0) {
      EXPECT_TRUE(errors.empty()) << errors.front().dump();
    } else {
      ASSERT_EQ(errors.size(), 1u);
      EXPECT_EQ(errors[0]["error"]["code"], c.code) << errors[0].dump();
      EXPECT_EQ(errors[0]["id"], c.id);
    }
    EXPECT_EQ(client.finish(), 0);
  }
}

TEST(LanguageServer, InitializeShutdownAndExitAsTheProtocolSays) {
  Workspace ws;
  auto code_of = [](const json& reply) { return reply["error"]["code"].get<int>(); };
  {
    // Before initialize a request is refused and a notification dropped; exit without
    // shutdown is status 1.
    Client client(ws);
    client.request(2, "textDocument/hover", json::object());
    EXPECT_EQ(code_of(client.reply(2)), -32002);
    client.notify("exit", nullptr);
    EXPECT_EQ(client.server().wait(10s), 1);
  }
  {
    Client client(ws);
    client.initialize(ws);
    client.request(3, "initialize", {{"capabilities", json::object()}});
    EXPECT_EQ(code_of(client.reply(3)), -32600);
    client.request(4, "shutdown", nullptr);
    EXPECT_EQ(client.reply(4)["result"], nullptr);
    client.request(5, "textDocument/hover", json::object());
    EXPECT_EQ(code_of(client.reply(5)), -32600);
    client.notify("exit", nullptr);
    EXPECT_EQ(client.server().wait(10s), 0);
  }
  {
    // The input ending without exit ends the server too.
    Client client(ws);
    client.initialize(ws);
    client.server().close_input();
    EXPECT_EQ(client.server().wait(10s), 1);
  }
}

}  // namespace
}  // namespace lexicomp
