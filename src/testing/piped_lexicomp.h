#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace lexicomp::testing_support {

// The built lexicomp running with pipes on its three streams, for the tests of what it does
// while it runs: the language server's conversation, --watch's runs and signals.
class PipedLexicomp {
 public:
  PipedLexicomp(const std::filesystem::path& working_directory,
                const std::vector<std::string>& args);
  ~PipedLexicomp();
  PipedLexicomp(const PipedLexicomp&) = delete;
  PipedLexicomp& operator=(const PipedLexicomp&) = delete;

  // False when the process no longer reads its input.
  bool send(const std::string& bytes);
  void close_input();
  // Read standard output or standard error until `done` holds for what has come, the stream
  // ends, or `timeout` passes; returns `done`'s last answer.
  bool read_out_until(const std::function<bool(const std::string&)>& done,
                      std::chrono::milliseconds timeout);
  bool read_err_until(const std::function<bool(const std::string&)>& done,
                      std::chrono::milliseconds timeout);
  std::string& out() { return out_; }
  std::string& err() { return err_; }
  void signal(int number);
  // Wait for the exit, at most `timeout` (then kill it): the status, or -1 when it did not
  // exit by itself.
  int wait(std::chrono::milliseconds timeout);

 private:
  bool read_until(int fd, std::string& into, const std::function<bool(const std::string&)>& done,
                  std::chrono::milliseconds timeout);
  pid_t pid_ = -1;
  int in_ = -1;
  int out_fd_ = -1;
  int err_fd_ = -1;
  std::string out_;
  std::string err_;
  int status_ = -2;  // not yet waited for
};

}  // namespace lexicomp::testing_support
