#include "watch/watch_runs.h"

#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "watch/input_snapshot.h"

namespace lexicomp {
namespace {

// Quiet after the last event before the inputs are looked at: an editor's save (a write, or
// a new file and a rename) and a checkout of several files are one change.
constexpr int DEBOUNCE_MS = 100;

constexpr uint32_t EVENTS = IN_CLOSE_WRITE | IN_MODIFY | IN_CREATE | IN_DELETE | IN_MOVED_FROM |
                            IN_MOVED_TO | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF;

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

enum class Wake { INPUT, QUIET, SIGNAL };

// Wait up to `timeout_ms` (-1: without end) for an event that may concern an input.
// The names each watch was asked for under: one directory named twice ("lang", "./lang") is
// one watch.
using WatchedDirs = std::map<int, std::vector<std::string>>;

Wake wait_for(const Options& options, int events, int signals, const WatchedDirs& dirs,
              int timeout_ms) {
  for (;;) {
    pollfd fds[2] = {{signals, POLLIN, 0}, {events, POLLIN, 0}};
    int ready = ::poll(fds, 2, timeout_ms);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return Wake::QUIET;
    if (fds[0].revents != 0) return Wake::SIGNAL;
    alignas(inotify_event) char buffer[64 * 1024];
    ssize_t n = ::read(events, buffer, sizeof buffer);
    if (n <= 0) return Wake::QUIET;
    bool relevant = false;
    for (char* at = buffer; at < buffer + n;) {
      auto* event = reinterpret_cast<inotify_event*>(at);
      at += sizeof(inotify_event) + event->len;
      auto dir = dirs.find(event->wd);
      if (dir == dirs.end()) continue;
      std::string name = event->len > 0 ? event->name : "";
      // The directory itself moved or went, or the kernel's queue overflowed: look at all.
      if (name.empty() || (event->mask & IN_Q_OVERFLOW) != 0) relevant = true;
      for (const std::string& named : dir->second) {
        if (may_be_input(options, named, name)) relevant = true;
      }
    }
    if (relevant) return Wake::INPUT;
  }
}

void print_separator(const std::vector<std::string>& changed) {
  std::string line = change_line(changed);
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

}  // namespace

int watch_runs(const Options& options, const std::function<int()>& run_once) {
  // The signals wait while a run writes its outputs, and are read between runs.
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGINT);
  sigaddset(&stop, SIGTERM);
  sigprocmask(SIG_BLOCK, &stop, nullptr);
  Descriptor signals(::signalfd(-1, &stop, SFD_CLOEXEC));
  Descriptor events(::inotify_init1(IN_CLOEXEC | IN_NONBLOCK));
  WatchedDirs dirs;
  for (const std::string& dir : input_directories(options)) {
    int wd = events.get() < 0 ? -1 : ::inotify_add_watch(events.get(), dir.c_str(), EVENTS);
    if (signals.get() < 0 || wd < 0) {
      std::fprintf(stderr, "--watch cannot watch %s: %s\n", dir.c_str(), std::strerror(errno));
      return 1;
    }
    dirs[wd].push_back(dir);
  }

  InputSnapshot seen = take_snapshot(options);
  run_once();
  std::fflush(stdout);
  std::fflush(stderr);
  // Events that came during a run are the start of the next change.
  bool pending = false;
  for (;;) {
    Wake wake = pending ? Wake::INPUT : wait_for(options, events.get(), signals.get(), dirs, -1);
    while (wake == Wake::INPUT) {
      wake = wait_for(options, events.get(), signals.get(), dirs, DEBOUNCE_MS);
    }
    if (wake == Wake::SIGNAL) return 0;
    pending = false;
    InputSnapshot now = take_snapshot(options);
    std::vector<std::string> changed = changed_inputs(seen, now);
    if (changed.empty()) continue;
    seen = std::move(now);
    print_separator(changed);
    run_once();
    std::fflush(stdout);
    std::fflush(stderr);
    Wake after = wait_for(options, events.get(), signals.get(), dirs, 0);
    if (after == Wake::SIGNAL) return 0;
    pending = after == Wake::INPUT;
  }
}

}  // namespace lexicomp
