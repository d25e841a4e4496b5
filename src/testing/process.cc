/*
 * Gives tests a temporary place to work in, runs lexicomp there to its end and inspects what it
 * left behind. A run is split in two: start_lexicomp() forks the process with its streams going to
 * files in a private TempDir, and finish() waits for it and reads those files back. run_lexicomp()
 * does one after the other, while run_lexicomp_together() starts every process before it waits for
 * the first. ReadOnlyDirectory and the two limits provoke failures to write or to get memory.
 */
#include "testing/process.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>

namespace lexicomp::testing_support {

namespace fs = std::filesystem;

TempDir::TempDir() {
  std::string pattern = (fs::temp_directory_path() / "lexicomp-test-XXXXXX").string();
  // mkdtemp replaces the X's in place, so `pattern` holds the real name afterwards.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  // Tests may leave read-only directories behind; make them removable first.
  for (auto it = fs::recursive_directory_iterator(path_, ignored);
       it != fs::recursive_directory_iterator(); it.increment(ignored)) {
    // The iterator hands out a directory before it descends into it, so the added permissions are
    // there when the next increment opens it.
    fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
  }
  // The error_code overloads keep this destructor from throwing on file system errors; what cannot
  // be removed stays.
  fs::remove_all(path_, ignored);
}

void TempDir::write(const std::string& relative, const std::string& bytes) const {
  fs::path file = path_ / relative;
  fs::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

std::string TempDir::read(const std::string& relative) const {
  std::ifstream in(path_ / relative, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + relative);
  std::ostringstream bytes;
  // For an empty file this inserts nothing and sets the failbit of `bytes`, but str() still
  // returns the right answer, an empty string.
  bytes << in.rdbuf();
  return bytes.str();
}

bool TempDir::exists(const std::string& relative) const { return fs::exists(path_ / relative); }

std::map<std::string, std::string> files_under(const fs::path& root) {
  std::map<std::string, std::string> out;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    // Directories themselves are skipped, so an empty one leaves no trace in the map.
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    out[fs::relative(entry.path(), root).string()] = bytes.str();
  }
  return out;
}

ReadOnlyDirectory::ReadOnlyDirectory(const fs::path& directory) : directory_(directory) {
  if (geteuid() != 0) {
    fs::permissions(directory_,
                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
  } else {
    std::string quoted = "'" + directory_.string() + "'";
    // Binding the directory onto itself makes it a mount point of its own, which can then be made
    // read-only without touching the file system around it. That takes the second mount command.
    // mounted_ records only the first, since from then on there is something to unmount, whether
    // or not the remount works.
    mounted_ = std::system(("mount --bind " + quoted + " " + quoted + " 2>/dev/null").c_str()) == 0;
    if (mounted_) {
      std::system(("mount -o remount,bind,ro " + quoted + " 2>/dev/null").c_str());
    }
  }
  // Whatever was tried, it counts only if writing there really fails now.
  std::string probe = (directory_ / ".probe").string();
  // Creating a file is the test: a failed open means the directory is protected, a successful one
  // leaves active_ false and the probe is removed again.
  int fd = open(probe.c_str(), O_WRONLY | O_CREAT, 0600);
  active_ = fd < 0;
  if (fd >= 0) {
    close(fd);
    unlink(probe.c_str());
  }
}

ReadOnlyDirectory::~ReadOnlyDirectory() {
  if (mounted_) {
    std::system(("umount '" + directory_.string() + "' 2>/dev/null").c_str());
  } else {
    std::error_code ignored;
    // Only the owner's bit is added back: a directory that began as 0775 was 0555 meanwhile and
    // ends as 0755.
    fs::permissions(directory_, fs::perms::owner_write, fs::perm_options::add, ignored);
  }
}

Workspace::Workspace() {
  // The TempDir base is constructed first, so path() already names an existing directory here.
  fs::create_directories(path() / "lang");
  fs::create_directories(path() / "table");
}

std::vector<std::string> temporary_files(const fs::path& directory) {
  std::vector<std::string> found;
  for (const auto& entry : fs::recursive_directory_iterator(directory)) {
    std::string name = entry.path().filename().string();
    // ".tmp" counts anywhere in the name, as in "a.tmp12", but "tmp.xxx" has no dot before "tmp"
    // and needs its own comparison. Directories with such names are reported too.
    if (name.find(".tmp") != std::string::npos || name == "tmp.xxx") {
      found.push_back(fs::relative(entry.path(), directory).string());
    }
  }
  return found;
}

namespace {

// A started lexicomp whose streams go to files in `capture`.
struct Started {
  pid_t pid = -1;
  // TempDir can be neither copied nor moved; the pointer lets a Started be moved into a vector,
  // and keeps the files until finish() has read them.
  std::unique_ptr<TempDir> capture;
};

Started start_lexicomp(const fs::path& working_directory, const std::vector<std::string>& args,
                       long file_size_limit, long address_space_limit) {
  Started started;
  started.capture = std::make_unique<TempDir>();
  std::string out_path = (started.capture->path() / "out").string();
  std::string err_path = (started.capture->path() / "err").string();

  std::vector<std::string> argv_storage{LEXICOMP_BINARY};
  argv_storage.insert(argv_storage.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // These pointers lead into argv_storage, which must not grow or go away between here and execv.
  for (std::string& arg : argv_storage) argv.push_back(arg.data());
  argv.push_back(nullptr);

  started.pid = fork();
  if (started.pid < 0) throw std::runtime_error("fork failed");
  if (started.pid == 0) {
    int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int in = open("/dev/null", O_RDONLY);
    if (out < 0 || err < 0 || in < 0 || chdir(working_directory.c_str()) != 0) _exit(127);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    // An ignored SIGXFSZ makes the write fail with EFBIG instead of killing the process.
    if (file_size_limit > 0) signal(SIGXFSZ, SIG_IGN);
    // Zero or less means no limit and counts as success. Otherwise the soft and hard limits are
    // set together, and both carry over through execv.
    auto cap = [](int resource, long bytes) {
      struct rlimit limit = {static_cast<rlim_t>(bytes), static_cast<rlim_t>(bytes)};
      return bytes <= 0 || setrlimit(resource, &limit) == 0;
    };
    // A limit that cannot be set ends the child with 127, so a test never runs unlimited by
    // mistake and takes that for a pass.
    if (!cap(RLIMIT_FSIZE, file_size_limit) || !cap(RLIMIT_AS, address_space_limit)) _exit(127);
    execv(argv[0], argv.data());
    _exit(127);
  }
  return started;
}

ProcessResult finish(Started& started) {
  int wait_status = 0;
  // Waits without a time limit. The files are read only after the exit, since before it they might
  // hold just part of the output.
  waitpid(started.pid, &wait_status, 0);
  ProcessResult result;
  // -1 stands for death by a signal. A 127 can also come from the child's setup, when a stream,
  // the working directory, a limit or execv failed.
  result.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
  result.out = started.capture->read("out");
  result.err = started.capture->read("err");
  return result;
}

}  // namespace

ProcessResult run_lexicomp(const fs::path& working_directory, const std::vector<std::string>& args,
                           long file_size_limit, long address_space_limit) {
  Started started = start_lexicomp(working_directory, args, file_size_limit, address_space_limit);
  return finish(started);
}

std::vector<ProcessResult> run_lexicomp_together(
    const fs::path& working_directory, const std::vector<std::vector<std::string>>& runs) {
  std::vector<Started> started;
  // All are forked before the first finish(), so the runs can overlap; waiting inside this loop
  // would run them one by one.
  for (const auto& args : runs) started.push_back(start_lexicomp(working_directory, args, 0, 0));
  std::vector<ProcessResult> results;
  // Results follow the order of `runs`, not of the exits: a process that ends early is simply
  // reaped when its turn comes.
  for (Started& one : started) results.push_back(finish(one));
  return results;
}

}  // namespace lexicomp::testing_support
