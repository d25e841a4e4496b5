#include <charconv>
#include <filesystem>

#include "history/git_history.h"
#include "history/git_process.h"

namespace lexicomp {

struct GitObjects::Process {
  GitChild child;
  std::string out;  // what git wrote and was not yet taken
  std::string err;
  std::string broken;            // why no more can be asked of it, once it failed
  std::filesystem::path prefix;  // the working directory within the work tree
};

namespace {

// The length of a whole reply at the start of `out`, 0 while it is not all there; `header` is
// its first line.
size_t reply_length(const std::string& out, std::string_view& header, int64_t& size) {
  size_t end = out.find('\n');
  if (end == std::string::npos) return 0;
  header = std::string_view(out).substr(0, end);
  size = -1;
  size_t blank = header.rfind(' ');
  if (blank == std::string_view::npos) return end + 1;
  std::string_view number = header.substr(blank + 1);
  int64_t value = 0;
  auto [stop, fault] = std::from_chars(number.data(), number.data() + number.size(), value);
  if (fault != std::errc() || stop != number.data() + number.size() || value < 0) {
    return end + 1;  // "... missing" and the like: one line
  }
  size = value;
  size_t whole = end + 1 + static_cast<size_t>(value) + 1;
  return out.size() >= whole ? whole : 0;
}

// git resolves "<commit>:./<path>" from the working directory, but knows no absolute paths.
std::string relative_to_working_directory(const std::string& path) {
  if (!path.starts_with('/')) return path;
  std::error_code ignored;
  std::string relative = std::filesystem::relative(path, ignored).string();
  return relative.empty() ? path : relative;
}

}  // namespace

GitObjects::GitObjects() = default;

GitObjects::~GitObjects() {
  if (process_ == nullptr) return;
  std::string ignored;
  process_->child.finish(ignored, ignored);
  delete process_;
}

std::optional<std::string> GitObjects::file_at(const std::string& commit, const std::string& path,
                                               std::string& error, std::string* object) {
  if (commit.empty()) {
    error = "git cat-file was asked for a file of no commit";  // ":path" would be the index's
    return std::nullopt;
  }
  if (path.find('\n') != std::string::npos || commit.find('\n') != std::string::npos) {
    error = "git cat-file cannot be asked for a name that holds a line break";
    return std::nullopt;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  if (process_ == nullptr) {
    process_ = new Process;
    GitOutput prefix = run_git({"rev-parse", "--show-prefix"});
    if (!prefix.started || prefix.status != 0) {
      process_->broken = git_failure(prefix.started ? "git rev-parse" : "git cat-file", prefix);
    } else if (!process_->child.start({"cat-file", "--batch"})) {
      process_->broken = "git cat-file: git is not on PATH";
    }
    if (!prefix.out.empty()) prefix.out.pop_back();
    process_->prefix = prefix.out;
  }
  Process& process = *process_;
  if (!process.broken.empty()) {
    error = process.broken;
    return std::nullopt;
  }
  std::string relative = relative_to_working_directory(path);
  // git would end on a path outside the work tree, and answer no more requests.
  std::filesystem::path inside = (process.prefix / relative).lexically_normal();
  if (!inside.empty() && *inside.begin() == "..") {
    error = "'" + path + "' is outside the repository";
    return std::nullopt;
  }
  // "./" makes git read the path from the working directory, as lexicomp was given it.
  std::string request = commit + ":./" + relative;
  std::string_view header;
  int64_t size = -1;
  size_t length = 0;
  bool asked = process.child.exchange(request + "\n", process.out, process.err, [&] {
    length = reply_length(process.out, header, size);
    return length > 0;
  });
  if (!asked || length == 0) {
    GitOutput ended;
    ended.started = true;
    ended.status = process.child.finish(process.out, process.err);
    ended.err = process.err;
    std::string message = git_message(ended);
    if (message.empty()) {
      message = ended.status < 0 ? "it was ended by a signal"
                                 : "exit status " + std::to_string(ended.status);
    }
    process.broken = "git cat-file --batch ended before its reply: " + message;
    error = process.broken;
    return std::nullopt;
  }
  std::optional<std::string> bytes;
  if (size < 0) {
    // "<request> missing" for a commit without the file as for no such commit.
    if (header != request + " missing")
      error = "git cat-file --batch answered: " + std::string(header);
  } else if (size_t type = header.find(' ');
             header.substr(type + 1, header.rfind(' ') - type - 1) == "blob") {
    bytes.emplace(process.out, header.size() + 1, static_cast<size_t>(size));
    if (object != nullptr) object->assign(header.substr(0, type));
  }
  process.out.erase(0, length);
  return bytes;
}

}  // namespace lexicomp
