#include "history/git_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>

#include "history/git_history.h"

extern char** environ;

namespace lexicomp {

namespace {

void close_fd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

// A pipe whose ends are above the standard streams, so that moving the child's ends onto 0, 1
// and 2 never overwrites another of them, and close-on-exec, so that a git started by another
// thread at the same moment does not hold them open.
bool make_pipe(int ends[2]) {
  if (pipe2(ends, O_CLOEXEC) != 0) return false;
  for (int i = 0; i < 2; ++i) {
    if (ends[i] >= 3) continue;
    int moved = fcntl(ends[i], F_DUPFD_CLOEXEC, 3);
    close(ends[i]);
    ends[i] = moved;
  }
  if (ends[0] >= 0 && ends[1] >= 0) return true;
  close_fd(ends[0]);
  close_fd(ends[1]);
  return false;
}

// SIGPIPE blocked in this thread while it writes to git, so that a git that ended makes the
// write fail with EPIPE instead of ending lexicomp; a SIGPIPE raised meanwhile is taken back.
class SigpipeBlocked {
 public:
  SigpipeBlocked() {
    sigemptyset(&pipe_);
    sigaddset(&pipe_, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_, &old_);
    sigset_t pending;
    sigpending(&pending);
    was_pending_ = sigismember(&pending, SIGPIPE) == 1;
  }
  ~SigpipeBlocked() {
    sigset_t pending;
    sigpending(&pending);
    if (!was_pending_ && sigismember(&pending, SIGPIPE) == 1) {
      const timespec now{};
      while (sigtimedwait(&pipe_, nullptr, &now) < 0 && errno == EINTR) {
      }
    }
    pthread_sigmask(SIG_SETMASK, &old_, nullptr);
  }
  SigpipeBlocked(const SigpipeBlocked&) = delete;
  SigpipeBlocked& operator=(const SigpipeBlocked&) = delete;

 private:
  sigset_t pipe_;
  sigset_t old_;
  bool was_pending_ = false;
};

// Read what `fd` has into `into`; closes it at its end.
void drain(int& fd, std::string& into) {
  char chunk[65536];
  for (;;) {
    ssize_t got = read(fd, chunk, sizeof chunk);
    if (got > 0) {
      into.append(chunk, static_cast<size_t>(got));
      if (static_cast<size_t>(got) < sizeof chunk) return;
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    close_fd(fd);
    return;
  }
}

}  // namespace

GitChild::~GitChild() {
  close_all();
  if (pid_ > 0) {
    while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
}

void GitChild::close_all() {
  close_fd(in_);
  close_fd(out_);
  close_fd(err_);
}

bool GitChild::start(const std::vector<std::string>& args) {
  int in[2], out[2], err[2];
  if (!make_pipe(in)) return false;
  if (!make_pipe(out)) {
    close_fd(in[0]);
    close_fd(in[1]);
    return false;
  }
  if (!make_pipe(err)) {
    for (int fd : {in[0], in[1], out[0], out[1]}) close(fd);
    return false;
  }

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
#if defined(__GLIBC__) && __GLIBC_PREREQ(2, 34)
  // Nor any other file lexicomp has open, such as an output being written.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
#endif
  // git gets the signals as a command started from a shell would, whatever this thread blocks.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none, pipe;
  sigemptyset(&none);
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &pipe);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  std::vector<std::string> storage{"git"};
  storage.insert(storage.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& arg : storage) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  int failed = posix_spawnp(&pid, "git", &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);

  for (int fd : {in[0], out[1], err[1]}) close(fd);
  in_ = in[1];
  out_ = out[0];
  err_ = err[0];
  if (failed != 0) {
    close_all();
    return false;
  }
  pid_ = pid;
  for (int fd : {in_, out_, err_}) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  return true;
}

bool GitChild::exchange(std::string_view input, std::string& out, std::string& err,
                        const std::function<bool()>& enough) {
  SigpipeBlocked blocked;
  for (;;) {
    bool writing = !input.empty() && in_ >= 0;
    if (!writing && (!enough || enough())) break;
    pollfd fds[3];
    nfds_t count = 0;
    if (writing) fds[count++] = {in_, POLLOUT, 0};
    if (out_ >= 0) fds[count++] = {out_, POLLIN, 0};
    if (err_ >= 0) fds[count++] = {err_, POLLIN, 0};
    if (count == 0) break;
    if (poll(fds, count, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (nfds_t i = 0; i < count; ++i) {
      if (fds[i].revents == 0) continue;
      if (fds[i].fd == in_) {
        size_t size = std::min<size_t>(input.size(), 65536);
        ssize_t put = write(in_, input.data(), size);
        if (put > 0) {
          input.remove_prefix(static_cast<size_t>(put));
        } else if (put < 0 && errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) {
          close_fd(in_);  // git took no more (EPIPE: it ended or closed its input)
        }
      } else if (fds[i].fd == out_) {
        drain(out_, out);
      } else {
        drain(err_, err);
      }
    }
  }
  return input.empty();
}

void GitChild::end_input() { close_fd(in_); }

int GitChild::finish(std::string& out, std::string& err) {
  end_input();
  exchange({}, out, err, [] { return false; });
  close_all();
  if (pid_ <= 0) return -1;
  int wait_status = 0;
  pid_t reaped;
  while ((reaped = waitpid(pid_, &wait_status, 0)) < 0 && errno == EINTR) {
  }
  pid_ = -1;
  if (reaped < 0 || !WIFEXITED(wait_status)) return -1;
  return WEXITSTATUS(wait_status);
}

GitOutput run_git(const std::vector<std::string>& args, std::string_view input) {
  GitOutput result;
  GitChild child;
  if (!child.start(args)) return result;
  result.started = true;
  child.exchange(input, result.out, result.err);
  result.status = child.finish(result.out, result.err);
  return result;
}

std::string git_message(const GitOutput& output) {
  std::string_view err = output.err;
  // git's own reason is its "fatal:" or "error:" line; hints may stand around it.
  std::string_view chosen;
  while (!err.empty()) {
    size_t end = err.find('\n');
    std::string_view line = err.substr(0, end);
    err = end == std::string_view::npos ? std::string_view{} : err.substr(end + 1);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) {
      line.remove_suffix(1);
    }
    if (line.empty()) continue;
    if (chosen.empty()) chosen = line;
    if (line.starts_with("fatal: ") || line.starts_with("error: ")) {
      chosen = line;
      break;
    }
  }
  return std::string(chosen);
}

std::string git_failure(std::string_view command, const GitOutput& output) {
  std::string text(command);
  if (!output.started) return text + ": git is not on PATH";
  std::string message = git_message(output);
  if (!message.empty()) return text + " failed: " + message;
  if (output.status < 0) return text + " was ended by a signal";
  return text + " failed with exit status " + std::to_string(output.status);
}

}  // namespace lexicomp
