/*
 * Takes message frames, acts on the JSON-RPC calls in them and appends the bodies to send back to
 * `out`. handle() parses, dispatch() checks the envelope and sends a message with an id to
 * request() and one without to notification(). Those two share the open documents, the root
 * directory and the loaded master, which refresh_master() brings up to date before use.
 * publish_pending() then checks the documents whose `checked` flag is off and publishes their
 * messages. Apart from "exit", calls have effect only between initialize and shutdown.
 */
#include "lsp/language_server.h"

#include <malloc.h>
#include <sys/stat.h>

#include "base/file_bytes.h"
#include "lsp/completion.h"
#include "lsp/definition.h"
#include "lsp/hover.h"
#include "lsp/positions.h"
#include "lsp/reply_bodies.h"
#include "lsp/uris.h"

namespace lexicomp {
namespace {

using nlohmann::json;

// JSON-RPC's and the protocol's error codes.
constexpr int PARSE_ERROR = -32700;
constexpr int INVALID_REQUEST = -32600;
constexpr int METHOD_NOT_FOUND = -32601;
constexpr int INVALID_PARAMS = -32602;
constexpr int SERVER_NOT_INITIALIZED = -32002;

// The protocol's TextDocumentSyncKind.
constexpr int SYNC_INCREMENTAL = 2;

// Thrown by the field readers and by request(); dispatch() turns it into an error reply, or drops
// it when the message was a notification.
struct RpcError {
  int code;
  std::string message;
};

// Serves to refuse these methods when they come with an id. It does not limit what notification()
// is given: a name missing here and sent without an id still gets there, and matches no branch.
const std::vector<std::string> NOTIFICATIONS = {"initialized",
                                                "exit",
                                                "textDocument/didOpen",
                                                "textDocument/didChange",
                                                "textDocument/didClose",
                                                "textDocument/didSave",
                                                "workspace/didChangeWatchedFiles",
                                                "workspace/didChangeConfiguration"};

bool is_notification_method(const std::string& method) {
  return std::find(NOTIFICATIONS.begin(), NOTIFICATIONS.end(), method) != NOTIFICATIONS.end();
}

// Checks that `object` is an object too, so callers can chain calls without testing each level.
// The reference points into `object`, which must outlive it.
const json& field(const json& object, const char* name) {
  if (!object.is_object() || !object.contains(name)) {
    throw RpcError{INVALID_PARAMS, std::string("missing '") + name + "'"};
  }
  return object.at(name);
}

// A number written with a fraction is refused even when it is whole: 3.0 is parsed as a
// floating-point value.
int64_t integer_field(const json& object, const char* name) {
  const json& value = field(object, name);
  if (!value.is_number_integer()) {
    throw RpcError{INVALID_PARAMS, std::string("'") + name + "' is not an integer"};
  }
  return value.get<int64_t>();
}

// Whether the object says "jsonrpc": "2.0". Not by comparing a json with "2.0": nlohmann-json
// makes a json of the string for that inside a function that may not throw, and the process
// ended when that allocation failed.
bool is_json_rpc_2(const json& message) {
  auto version = message.find("jsonrpc");
  return version != message.end() && version->is_string() &&
         version->get_ref<const std::string&>() == "2.0";
}

std::string string_field(const json& object, const char* name) {
  const json& value = field(object, name);
  if (!value.is_string()) {
    throw RpcError{INVALID_PARAMS, std::string("'") + name + "' is not a string"};
  }
  return value.get<std::string>();
}

}  // namespace

// This root holds until initialize names another or an opened file leads to one.
LanguageServer::LanguageServer(std::string root) : root_(std::move(root)) {}

void LanguageServer::handle(Frame& frame, std::vector<std::string>& out) {
  // The id is unknown when the frame itself is faulty, so the error carries a null one.
  if (!frame.ok) {
    out.push_back(error_body(nullptr, PARSE_ERROR, frame.fault));
    return;
  }
  // With exceptions turned off, bad JSON comes back as a discarded value, tested below.
  json message = json::parse(frame.body, nullptr, false);
  // The body is not needed once parsed.
  std::string().swap(frame.body);
  if (message.is_discarded()) {
    out.push_back(error_body(nullptr, PARSE_ERROR, "the message is not valid JSON"));
    return;
  }
  dispatch(message, out);
}

void LanguageServer::dispatch(json& message, std::vector<std::string>& out) {
  // Having an id and having a usable one are kept apart: an id of null or 1.5 sets has_id but
  // leaves `id` null, and the message is refused instead of being taken for a notification.
  const bool has_id = message.is_object() && message.contains("id");
  json id = nullptr;
  if (has_id && (message["id"].is_number_integer() || message["id"].is_string())) {
    id = message["id"];
  }
  auto refuse = [&](int code, const std::string& text) {
    out.push_back(error_body(id, code, text));
  };
  if (!message.is_object() || !is_json_rpc_2(message) || (has_id && id.is_null())) {
    refuse(INVALID_REQUEST, "not a JSON-RPC 2.0 request or notification");
    return;
  }
  if (!message.contains("method")) {
    // A reply to a request of ours: the server sends none.
    if (has_id && (message.contains("result") || message.contains("error"))) return;
    refuse(INVALID_REQUEST, "no method");
    return;
  }
  if (!message["method"].is_string()) {
    refuse(INVALID_REQUEST, "the method is not a string");
    return;
  }
  const std::string method = message["method"].get<std::string>();
  // The params are moved, not copied: an opened document's text may be megabytes.
  json params = message.contains("params") ? std::move(message["params"]) : json();
  // Absent params count as null and pass; the methods that need them say so themselves. A number
  // or a string as params is refused for a request and dropped for a notification, which cannot be
  // answered.
  if (!params.is_null() && !params.is_object() && !params.is_array()) {
    if (has_id) refuse(INVALID_REQUEST, "params must be an object or an array");
    return;
  }
  if (!has_id) {
    try {
      notification(method, params, out);
    } catch (const RpcError&) {
      // A notification gets no reply, not even an error.
    } catch (const json::exception&) {
    }
    return;
  }
  // Without this a didOpen sent with an id would go to request() and be called an unknown method.
  if (is_notification_method(method)) {
    refuse(INVALID_REQUEST, method + " is a notification: it takes no id");
    return;
  }
  try {
    // The result is moved in, not copied as a list of its members would copy it: a completion
    // has hundreds of items.
    json reply = json::object();
    reply["jsonrpc"] = "2.0";
    reply["id"] = id;
    // If this throws, the unfinished reply is discarded and a handler below pushes an error
    // instead, so the request still gets one answer.
    reply["result"] = request(method, params);
    out.push_back(body_of(reply));
  } catch (const RpcError& error) {
    refuse(error.code, error.message);
  } catch (const json::exception& error) {
    // Thrown by the JSON library when a member has a type the code did not expect, so it is put
    // down to the params.
    refuse(INVALID_PARAMS, error.what());
  }
}

// Tries the first workspace folder, then rootUri, then rootPath, each only while no root has been
// found. Further folders are not looked at.
void LanguageServer::initialize(const json& params) {
  std::string root;
  if (params.contains("workspaceFolders") && params["workspaceFolders"].is_array() &&
      !params["workspaceFolders"].empty() && params["workspaceFolders"][0].is_object()) {
    root = path_of_uri(params["workspaceFolders"][0].value("uri", ""));
  }
  if (root.empty() && params.contains("rootUri") && params["rootUri"].is_string()) {
    root = path_of_uri(params["rootUri"].get<std::string>());
  }
  if (root.empty() && params.contains("rootPath") && params["rootPath"].is_string()) {
    root = params["rootPath"].get<std::string>();
  }
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  // By now "/game/" has become "/game", while "/" alone stays. When the client names no root, the
  // present one is kept.
  if (!root.empty()) root_ = root;
  // The master's path may have moved, so the remembered size and time of the old file must not
  // pass for the new one's.
  master_loaded_ = false;
}

// The order of the tests decides the error: a second initialize is refused even after shutdown,
// and other requests before initialize get SERVER_NOT_INITIALIZED, whatever their method.
json LanguageServer::request(const std::string& method, const json& params) {
  if (method == "initialize") {
    if (initialized_) throw RpcError{INVALID_REQUEST, "initialize was sent already"};
    if (!params.is_object()) throw RpcError{INVALID_PARAMS, "initialize needs its params"};
    initialize(params);
    // Set after initialize() returns, so a client whose params made it throw may send the request
    // again.
    initialized_ = true;
    json sync = {{"openClose", true}, {"change", SYNC_INCREMENTAL}};
    json capabilities = {{"positionEncoding", "utf-16"},
                         {"textDocumentSync", sync},
                         {"hoverProvider", true},
                         {"definitionProvider", true},
                         {"completionProvider", {{"triggerCharacters", {"{"}}}}};
    return {{"capabilities", capabilities}, {"serverInfo", {{"name", "lexicomp"}}}};
  }
  if (!initialized_) throw RpcError{SERVER_NOT_INITIALIZED, "the server is not initialized"};
  if (shutdown_) throw RpcError{INVALID_REQUEST, "the server is shut down"};
  if (method == "shutdown") {
    shutdown_ = true;
    // Null is the result of a successful shutdown here, not a sign of failure.
    return nullptr;
  }
  const bool hover = method == "textDocument/hover";
  const bool definition = method == "textDocument/definition";
  const bool completion = method == "textDocument/completion";
  // Tested before the params, so an unknown method is reported as such even when its params are
  // wrong too.
  if (!hover && !definition && !completion) {
    throw RpcError{METHOD_NOT_FOUND, "unknown method '" + method + "'"};
  }
  if (!params.is_object()) throw RpcError{INVALID_PARAMS, method + " needs its params"};
  Document* document = find(params);
  const json& position = field(params, "position");
  int64_t line = integer_field(position, "line");
  int64_t column = integer_field(position, "character");
  // Comes after the position is read: a malformed position is an error even for a document that is
  // not open, while a good one there gets a null result.
  if (document == nullptr) return nullptr;
  // An edit to the master may have come since the last refresh, and the answer must fit the text
  // as it is now.
  refresh_master();
  MasterPlace place{master_, uri_of_path(master_path())};
  // An open master is given under the client's own URI, which may be spelled differently from the
  // one made from the path.
  for (const auto& [uri, open] : documents_) {
    if (open.name == MASTER_FILE) place.uri = uri;
  }
  if (hover) return hover_at(place, *document, line, column);
  if (definition) return definition_at(place, *document, line, column);
  return completion_at(place, *document, line, column);
}

// Throws when the params name no document, and gives nullptr when the named one is not open. The
// pointer goes into documents_, so it must not be used once that entry is erased.
Document* LanguageServer::find(const json& params) {
  std::string uri = string_field(field(params, "textDocument"), "uri");
  auto found = documents_.find(uri);
  return found == documents_.end() ? nullptr : &found->second;
}

void LanguageServer::notification(const std::string& method, json& params,
                                  std::vector<std::string>& out) {
  // Stands before the state test below, so that exit works at any time, shutdown included.
  if (method == "exit") {
    exited_ = true;
    return;
  }
  // Before initialize, and after shutdown, notifications are dropped.
  if (!initialized_ || shutdown_) return;
  if (method == "textDocument/didOpen") {
    const json& item = field(params, "textDocument");
    Document document;
    document.uri = string_field(item, "uri");
    std::string path = path_of_uri(document.uri);
    // Must come before the name is made, since the name is relative to root_ and this may change
    // it.
    adopt_root_of(path);
    // A URI that gives no path serves as the name itself.
    document.name = relative_to(root_, path.empty() ? document.uri : path);
    document.version = item.contains("version") ? integer_field(item, "version") : 0;
    // Called for its check alone; the text is moved out of the params on the next line.
    string_field(item, "text");
    set_text(document, std::move(params["textDocument"]["text"].get_ref<std::string&>()));
    // The key is still intact here: std::move is only a cast, and the document is emptied by the
    // assignment itself. Opening a URI again replaces the earlier document.
    documents_[document.uri] = std::move(document);
  } else if (method == "textDocument/didChange") {
    Document* document = find(params);
    if (document == nullptr) return;
    const json& changes = field(params, "contentChanges");
    if (!changes.is_array()) throw RpcError{INVALID_PARAMS, "contentChanges is not a list"};
    // Order matters, as each range refers to the text the change before it left: after "ab" is
    // inserted at column 0, a "c" inserted at column 2 of that line gives "abc".
    for (json& change : params["contentChanges"]) {
      // No range means the whole text is replaced. A change that is not an object lands here as
      // well, and string_field refuses it.
      if (!change.contains("range")) {
        string_field(change, "text");
        set_text(*document, std::move(change["text"].get_ref<std::string&>()));
        continue;
      }
      const std::string text = string_field(change, "text");
      const json& range = field(change, "range");
      const json& start = field(range, "start");
      const json& end = field(range, "end");
      replace_range(*document, integer_field(start, "line"), integer_field(start, "character"),
                    integer_field(end, "line"), integer_field(end, "character"), text);
    }
    const json& item = field(params, "textDocument");
    // A missing version is no error; the document keeps the one it had.
    if (item.contains("version") && item["version"].is_number_integer()) {
      document->version = item["version"].get<int64_t>();
    }
  } else if (method == "textDocument/didClose") {
    Document* document = find(params);
    if (document == nullptr) return;
    // Its faults are no longer shown; the master on disk counts again.
    Document closed = std::move(*document);
    // From here on `document` points at an erased entry; the moved copy supplies the URI for the
    // last message.
    documents_.erase(closed.uri);
    out.push_back(publish_body(closed, {}));
  } else if (method == "workspace/didChangeWatchedFiles" || method == "textDocument/didSave") {
    // An absent file has this time, so a master present on disk will not match it and is read
    // again, even if its size and time look unchanged.
    disk_time_ = -1;
  }
}

void LanguageServer::adopt_root_of(const std::string& path) {
  // A client's workspace may be the repository that holds the game in a subdirectory: the
  // directory whose lang/ holds the file and a master is the one meant.
  struct stat status;
  // A root that already has its master is kept, wherever the opened file lies.
  if (path.empty() || ::stat(master_path().c_str(), &status) == 0) return;
  // From "/repo/game/lang/x.txt" this takes "/repo/game/lang", and then "/repo/game" as the root
  // to try. The size is tested first because compare() throws when its start lies past the end.
  std::string lang = path.substr(0, path.rfind('/'));
  if (lang.size() < 5 || lang.compare(lang.size() - 5, 5, "/lang") != 0) return;
  std::string root = lang.substr(0, lang.size() - 5);
  if (root.empty() || ::stat((root + "/" + MASTER_FILE).c_str(), &status) != 0) return;
  root_ = root;
  master_loaded_ = false;
  // Names made from the old root no longer fit, and one of these documents may now prove to be the
  // master. The file being opened is not in the list yet; didOpen names it after this call.
  for (auto& [uri, document] : documents_) {
    std::string own = path_of_uri(uri);
    document.name = relative_to(root_, own.empty() ? uri : own);
    document.checked = false;
  }
}

// An open master takes precedence over the one on disk. Either way the master is loaded again only
// when something about it has changed, since a load makes all open translations due for a new
// check.
void LanguageServer::refresh_master() {
  const Document* open = nullptr;
  for (const auto& [uri, document] : documents_) {
    if (document.name == MASTER_FILE) open = &document;
  }
  bool changed = false;
  if (open != nullptr) {
    if (!master_from_editor_ || !master_loaded_ || open->text != editor_master_) {
      editor_master_ = open->text;
      master_.load(open->text, true);
      master_from_editor_ = true;
      master_missing_ = false;
      changed = true;
    }
  } else {
    struct stat status;
    bool present = ::stat(master_path().c_str(), &status) == 0;
    // Seconds and nanoseconds in one number: 5 s and 20 ns make 5000000020. Two saves within one
    // second can thus be told apart where the file system keeps such times.
    long long time = present ? static_cast<long long>(status.st_mtim.tv_sec) * 1000000000LL +
                                   status.st_mtim.tv_nsec
                             : -1;
    // The inode shows a file that was replaced by another of the same size and time. A master last
    // loaded from the editor does not count as the same, so closing it brings back the disk's
    // text.
    bool same = present && master_loaded_ && !master_from_editor_ && status.st_size == disk_size_ &&
                time == disk_time_ && status.st_ino == disk_inode_;
    // A master that was missing and still is does not count as a change; otherwise each call would
    // load nothing again and have every translation rechecked.
    if (!same && !(master_missing_ && !present)) {
      FileBytes bytes = read_file_bytes(master_path());
      // A file that is there but cannot be read counts as missing too. An empty text is then
      // loaded, so the former master's entries do not linger.
      master_missing_ = !bytes.read;
      master_.load(bytes.read ? std::string_view(bytes.buffer.c_str(), bytes.buffer.size())
                              : std::string_view(),
                   false);
      disk_size_ = present ? status.st_size : -1;
      disk_time_ = time;
      disk_inode_ = present ? status.st_ino : 0;
      changed = true;
    }
    // Reset after the comparison above, which needs to know where the loaded master came from.
    master_from_editor_ = false;
    editor_master_.clear();
  }
  master_loaded_ = true;
  if (changed) {
    // Their messages were made against the former master and may no longer hold.
    for (auto& [uri, document] : documents_) {
      if (document.name != MASTER_FILE) document.checked = false;
    }
  }
}

void LanguageServer::publish_pending(std::vector<std::string>& out) {
  // With nothing open there is nothing to publish, and the master on disk need not be looked at.
  if (!initialized_ || shutdown_ || documents_.empty()) return;
  // Has to run before the loop, because it may switch off the `checked` flags the loop reads.
  refresh_master();
  bool checked = false;
  for (auto& [uri, document] : documents_) {
    if (document.checked) continue;
    std::vector<FileDiagnostic> found;
    if (document.name == MASTER_FILE) {
      // Loading the master already gathered these, so no second check is run.
      found = master_.messages();
    } else if (master_missing_) {
      // With no master to compare with, a translation gets this one message in place of a check.
      found.push_back({0, DiagnosticLevel::FATAL,
                       std::string("the master file ") + MASTER_FILE + " cannot be read", 0});
    } else {
      found = check_translation(master_, document.name, document.text);
    }
    document.checked = true;
    // Sent even when nothing was found: the empty list clears what the editor showed before.
    out.push_back(publish_body(document, found));
    checked = true;
  }
  // A check's working memory is megabytes for a large file: the system gets it back rather
  // than the server keeping its peak while the translator types.
  if (checked) malloc_trim(0);
}

}  // namespace lexicomp
