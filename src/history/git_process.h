#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace lexicomp {

// A running git whose standard streams are pipes held by this side. Reaped when it goes.
class GitChild {
 public:
  GitChild() = default;
  ~GitChild();
  GitChild(const GitChild&) = delete;
  GitChild& operator=(const GitChild&) = delete;

  // Start `git ARGS...` found on PATH; false when it cannot be run.
  bool start(const std::vector<std::string>& args);
  // Whether it was started and not yet waited for.
  bool running() const { return pid_ >= 0; }

  // Write `input` whole while draining both outputs into `out` and `err`, then read on until
  // `enough()` (empty: at once) or both outputs end. False when git took not all the input.
  bool exchange(std::string_view input, std::string& out, std::string& err,
                const std::function<bool()>& enough = {});

  // Close its input, which tells git that no more requests come.
  void end_input();

  // Close its input, read both outputs to their end and wait for it: its exit status, or -1
  // when it did not exit normally.
  int finish(std::string& out, std::string& err);

 private:
  void close_all();

  pid_t pid_ = -1;
  int in_ = -1;
  int out_ = -1;
  int err_ = -1;
};

struct GitOutput;

// git's own message in its standard error, as one trimmed line: its "fatal:" or "error:" line,
// else its first; empty when it said nothing.
std::string git_message(const GitOutput& output);

}  // namespace lexicomp
