/*
 * Drives a running lexicomp through three pipes, so that a test can talk to it, signal it and
 * watch its output as it comes. Output gathers in out_ and err_, which outlast single calls:
 * send() adds to out_ while it writes, and the read functions test and extend the same strings.
 * status_ holds -2 until wait() has reaped the process, after which the stored result is returned.
 * The destructor kills a process nobody waited for.
 */
#include "testing/piped_lexicomp.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <thread>

namespace lexicomp::testing_support {

PipedLexicomp::PipedLexicomp(const std::filesystem::path& working_directory,
                             const std::vector<std::string>& args) {
  int in[2], out[2], err[2];
  // O_CLOEXEC closes the child's copies of all six ends at execv, while the dup2 copies on 0, 1
  // and 2 stay open. If the child kept the write end of its own input, close_input() would never
  // give it an end of file.
  if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe failed");
  }
  std::vector<std::string> argv_storage{LEXICOMP_BINARY};
  argv_storage.insert(argv_storage.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& arg : argv_storage) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    if (chdir(working_directory.c_str()) != 0) _exit(127);
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    // The test's own blocked or ignored signals are not the child's.
    sigset_t none;
    // Blocked signals and ignored ones both survive execv, so they have to be reset here, between
    // fork and exec.
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    ::signal(SIGINT, SIG_DFL);
    ::signal(SIGPIPE, SIG_DFL);
    execv(argv[0], argv.data());
    _exit(127);
  }
  // The parent must drop the child's ends: a write end left open here would keep reads of the
  // output from ever reporting the end of the stream.
  close(in[0]);
  close(out[1]);
  close(err[1]);
  in_ = in[1];
  out_fd_ = out[0];
  err_fd_ = err[0];
}

PipedLexicomp::~PipedLexicomp() {
  // Even with no time allowed, wait() asks once whether the process has ended before it kills it,
  // and it reaps it either way.
  if (status_ == -2) wait(std::chrono::milliseconds(0));
  close_input();
  if (out_fd_ >= 0) close(out_fd_);
  if (err_fd_ >= 0) close(err_fd_);
}

bool PipedLexicomp::send(const std::string& bytes) {
  // The test must not die of a server that stopped reading.
  ::signal(SIGPIPE, SIG_IGN);
  size_t done = 0;
  while (done < bytes.size()) {
    // A large message goes while the replies are drained, so that neither side blocks.
    pollfd fds[2] = {{in_, POLLOUT, 0}, {out_fd_, POLLIN, 0}};
    // The two minutes apply to each round, not to the whole message; they start anew after every
    // bit of progress.
    if (poll(fds, 2, 120000) <= 0) return false;
    // Replies drained here are not lost to the test: they land in out_, which read_out_until()
    // examines before it reads more.
    if (fds[1].revents & POLLIN) {
      char buffer[65536];
      ssize_t n = read(out_fd_, buffer, sizeof buffer);
      if (n > 0) out_.append(buffer, static_cast<size_t>(n));
    }
    if (fds[0].revents & (POLLERR | POLLHUP)) return false;
    if (!(fds[0].revents & POLLOUT)) continue;
    // A write may take only part of the rest, so `done` moves by what was accepted.
    ssize_t n = write(in_, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

void PipedLexicomp::close_input() {
  if (in_ >= 0) close(in_);
  // The -1 keeps a second call, such as the destructor's, from closing a number that may by then
  // belong to another file.
  in_ = -1;
}

bool PipedLexicomp::read_until(int fd, std::string& into,
                               const std::function<bool(const std::string&)>& done,
                               std::chrono::milliseconds timeout) {
  auto end = std::chrono::steady_clock::now() + timeout;
  // The condition is tested before the clock, so text left from an earlier call can satisfy it at
  // once, even with a timeout of 0.
  while (!done(into)) {
    // Recomputed each round, so output that trickles in cannot stretch the total wait beyond
    // `timeout`.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        end - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd input{fd, POLLIN, 0};
    // A timeout or an interrupted poll returns to the top, where the deadline decides.
    if (poll(&input, 1, static_cast<int>(left.count())) <= 0) continue;
    char buffer[65536];
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return done(into);
    into.append(buffer, static_cast<size_t>(n));
  }
  return true;
}

bool PipedLexicomp::read_out_until(const std::function<bool(const std::string&)>& done,
                                   std::chrono::milliseconds timeout) {
  return read_until(out_fd_, out_, done, timeout);
}

bool PipedLexicomp::read_err_until(const std::function<bool(const std::string&)>& done,
                                   std::chrono::milliseconds timeout) {
  return read_until(err_fd_, err_, done, timeout);
}

void PipedLexicomp::signal(int number) { kill(pid_, number); }

int PipedLexicomp::wait(std::chrono::milliseconds timeout) {
  // A process can be reaped only once, so later calls must answer from the stored status and leave
  // the pid alone.
  if (status_ != -2) return status_;
  auto end = std::chrono::steady_clock::now() + timeout;
  int wait_status = 0;
  for (;;) {
    // waitpid has no timeout of its own, so it is polled with WNOHANG, which returns 0 while the
    // child runs, every 5 ms.
    pid_t done = waitpid(pid_, &wait_status, WNOHANG);
    if (done == pid_) break;
    if (std::chrono::steady_clock::now() >= end) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &wait_status, 0);
      status_ = -1;
      return status_;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // An exit with 3 gives 3, death by a signal gives -1. Neither can be -2, which stays free to
  // mark a process not yet waited for.
  status_ = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
  return status_;
}

}  // namespace lexicomp::testing_support
