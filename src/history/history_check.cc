/*
 * Asks git once about both the work tree and the depth of the clone, and returns the reason why
 * --stale cannot run, or an empty string when it can.
 */
#include "history/git_history.h"
#include "history/git_process.h"

namespace lexicomp {

std::string history_unavailable() {
  GitOutput asked = run_git({"rev-parse", "--is-inside-work-tree", "--is-shallow-repository"});
  if (!asked.started) return "--stale needs git, which is not on PATH";
  if (asked.status != 0) {
    std::string message = git_message(asked);
    return "--stale needs a git work tree: " +
           (message.empty() ? git_failure("git rev-parse", asked) : message);
  }
  // Inside a .git directory or a bare repository git succeeds but answers false first; whether the
  // clone is shallow no longer matters then.
  if (asked.out == "false\nfalse\n" || asked.out == "false\ntrue\n") {
    return "--stale needs a git work tree, and the working directory is not in one";
  }
  if (asked.out == "true\ntrue\n") {
    return "--stale needs the repository's history, and this is a shallow clone: fetch it whole "
           "(git fetch --unshallow)";
  }
  if (asked.out != "true\nfalse\n") {
    return "--stale cannot tell whether this is a git work tree: git rev-parse printed something "
           "else than \"true\" or \"false\"";
  }
  return {};
}

}  // namespace lexicomp
