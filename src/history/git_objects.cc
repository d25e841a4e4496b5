#include <charconv>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <vector>

#include "history/git_history.h"
#include "history/git_process.h"

namespace lexicomp {

// One `git cat-file` that answers a request at a time.
struct CatFile {
  const char* mode;  // "--batch-check": names only; "--batch": with the bytes
  GitChild child;
  std::string out;  // what git wrote and was not yet taken
  std::string err;
  std::string broken;  // why no more can be asked of it, once it failed
};

struct GitObjects::Process {
  // A blob's name is asked first and its bytes only when the caller has not read it yet:
  // most commits leave a file as it was, and its bytes are the most of what git sends.
  CatFile names{"--batch-check", {}, {}, {}, {}};
  // git sends a large file's bytes slower than a reader takes them, so several threads asking
  // for bytes at once each get a process of their own, up to BYTE_PROCESSES.
  std::vector<std::unique_ptr<CatFile>> bytes;
  std::vector<CatFile*> idle;
  std::condition_variable freed;
  std::string broken;            // why git cannot be asked at all
  std::filesystem::path prefix;  // the working directory within the work tree
};

namespace {

// The bytes of 10 versions of a 2.5 MB file, asked by 15 threads at once, came in 130 to 290 ms
// from one process, 105 to 150 from four, 105 to 130 from eight (loaded machine).
constexpr size_t BYTE_PROCESSES = 4;

std::unique_ptr<CatFile> byte_process() {
  return std::unique_ptr<CatFile>(new CatFile{"--batch", {}, {}, {}, {}});
}

// Start `cat` unless it runs; false, with the reason kept, when git cannot be run.
bool start(CatFile& cat) {
  if (cat.child.running() || !cat.broken.empty()) return cat.broken.empty();
  if (cat.child.start({"cat-file", cat.mode})) return true;
  cat.broken = "git cat-file: git is not on PATH";
  return false;
}

// The length of a whole reply at the start of `out`, 0 while it is not all there; `header` is
// its first line.
size_t reply_length(const std::string& out, bool with_bytes, std::string_view& header,
                    int64_t& size) {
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
  if (!with_bytes) return end + 1;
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

// Ask `cat` for `request`: false with `error` when it ended or answered what no request gets.
// Else `found` tells whether git has the object, `name` is its blob name and, for "--batch",
// `bytes` its bytes; any other type of object is not found.
bool ask(CatFile& cat, const std::string& request, bool& found, std::string& name,
         std::string* bytes, std::string& error) {
  found = false;
  if (!cat.broken.empty()) {
    error = cat.broken;
    return false;
  }
  if (!start(cat)) {
    error = cat.broken;
    return false;
  }
  const bool with_bytes = bytes != nullptr;
  std::string_view header;
  int64_t size = -1;
  size_t length = 0;
  bool asked = cat.child.exchange(request + "\n", cat.out, cat.err, [&] {
    length = reply_length(cat.out, with_bytes, header, size);
    return length > 0;
  });
  if (!asked || length == 0) {
    GitOutput ended;
    ended.started = true;
    ended.status = cat.child.finish(cat.out, cat.err);
    ended.err = cat.err;
    std::string message = git_message(ended);
    if (message.empty()) {
      message = ended.status < 0 ? "it was ended by a signal"
                                 : "exit status " + std::to_string(ended.status);
    }
    cat.broken = std::string("git cat-file ") + cat.mode + " ended before its reply: " + message;
    error = cat.broken;
    return false;
  }
  bool answered = true;
  if (size < 0) {
    // "<request> missing" for a commit without the file as for no such commit.
    if (header != request + " missing") {
      error = "git cat-file " + std::string(cat.mode) + " answered: " + std::string(header);
      answered = false;
    }
  } else if (size_t type = header.find(' ');
             header.substr(type + 1, header.rfind(' ') - type - 1) == "blob") {
    found = true;
    name.assign(header.substr(0, type));
    if (with_bytes) bytes->assign(cat.out, header.size() + 1, static_cast<size_t>(size));
  }
  cat.out.erase(0, length);
  return answered;
}

}  // namespace

GitObjects::GitObjects() = default;

GitObjects::~GitObjects() {
  if (process_ == nullptr) return;
  // All are told at once that no more requests come, so that they end side by side; each
  // child's own destructor then closes its outputs and waits for it. Nothing here allocates:
  // a destructor cannot pass on running out of memory, and the process ended when it did.
  process_->names.child.end_input();
  for (const std::unique_ptr<CatFile>& cat : process_->bytes) cat->child.end_input();
  delete process_;
}

GitObjects::Process* GitObjects::process() {
  std::call_once(started_, [this] {
    process_ = new Process;
    GitOutput prefix = run_git({"rev-parse", "--show-prefix"});
    if (!prefix.started || prefix.status != 0) {
      process_->broken = git_failure(prefix.started ? "git rev-parse" : "git cat-file", prefix);
    }
    if (!prefix.out.empty()) prefix.out.pop_back();
    process_->prefix = prefix.out;
  });
  return process_;
}

void GitObjects::prepare() {
  Process& process = *this->process();
  if (!process.broken.empty()) return;
  {
    std::lock_guard<std::mutex> lock(names_mutex_);
    start(process.names);
  }
  std::lock_guard<std::mutex> lock(bytes_mutex_);
  while (process.bytes.size() < BYTE_PROCESSES) {
    CatFile* cat = process.bytes.emplace_back(byte_process()).get();
    process.idle.push_back(cat);
    if (!start(*cat)) break;
  }
  // A process opens the repository's packs at its first request: asked for the small commit
  // object of HEAD now, while the blames run, each answers its first file at once.
  // Only the idle ones: another thread may be asking one it took already.
  for (CatFile* cat : process.idle) {
    bool found;
    std::string name, bytes, ignored;
    ask(*cat, "HEAD", found, name, &bytes, ignored);
  }
}

std::optional<std::string> GitObjects::blob_at(const std::string& commit, const std::string& path,
                                               std::string& error) {
  if (commit.empty()) {
    error = "git cat-file was asked for a file of no commit";  // ":path" would be the index's
    return std::nullopt;
  }
  if (path.find('\n') != std::string::npos || commit.find('\n') != std::string::npos) {
    error = "git cat-file cannot be asked for a name that holds a line break";
    return std::nullopt;
  }
  Process& process = *this->process();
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
  std::lock_guard<std::mutex> lock(names_mutex_);
  bool found;
  std::string name;
  if (!ask(process.names, commit + ":./" + relative, found, name, nullptr, error) || !found) {
    return std::nullopt;
  }
  return name;
}

std::optional<std::string> GitObjects::blob(const std::string& name, std::string& error) {
  if (name.empty() || name.find('\n') != std::string::npos) {
    error = "git cat-file cannot be asked for a name that holds a line break";
    return std::nullopt;
  }
  Process& process = *this->process();
  if (!process.broken.empty()) {
    error = process.broken;
    return std::nullopt;
  }
  CatFile* cat;
  {
    std::unique_lock<std::mutex> lock(bytes_mutex_);
    process.freed.wait(
        lock, [&] { return !process.idle.empty() || process.bytes.size() < BYTE_PROCESSES; });
    if (process.idle.empty()) {
      cat = process.bytes.emplace_back(byte_process()).get();
    } else {
      cat = process.idle.back();
      process.idle.pop_back();
    }
  }
  bool found;
  std::string ignored;
  std::string bytes;
  bool asked = ask(*cat, name, found, ignored, &bytes, error);
  {
    std::lock_guard<std::mutex> lock(bytes_mutex_);
    process.idle.push_back(cat);
  }
  process.freed.notify_one();
  if (!asked || !found) return std::nullopt;
  return bytes;
}

std::optional<std::string> GitObjects::file_at(const std::string& commit, const std::string& path,
                                               std::string& error) {
  std::optional<std::string> name = blob_at(commit, path, error);
  if (!name) return std::nullopt;
  return blob(*name, error);
}

}  // namespace lexicomp
