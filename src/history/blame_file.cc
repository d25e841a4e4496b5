#include "history/git_history.h"

namespace lexicomp {

Blame blame_file(const std::string& path) {
  Blame blame;
  // Literal, so that a name holding '*' or starting with ':' means only that file.
  GitOutput blamed = run_git({"--literal-pathspecs", "blame", "--porcelain", "--", path});
  if (blamed.started && blamed.status != 0) {
    // Whether git tracks it is asked only when blame failed, and by its exit status rather
    // than by the words of blame's message, which change between versions and languages.
    GitOutput listed = run_git({"--literal-pathspecs", "ls-files", "--error-unmatch", "--", path});
    if (listed.started && listed.status == 1) {
      blame.tracked = false;
      return blame;
    }
    // A repository without a commit yet has no history: a file staged there is as new as an
    // untracked one.
    GitOutput head = run_git({"rev-parse", "--verify", "--quiet", "HEAD"});
    if (head.started && head.status == 1) {
      blame.tracked = false;
      return blame;
    }
  }
  if (!blamed.started || blamed.status != 0) {
    blame.error = git_failure("git blame", blamed);
    return blame;
  }
  parse_blame_porcelain(blamed.out, blame.lines, blame.error);
  return blame;
}

}  // namespace lexicomp
