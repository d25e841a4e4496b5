#pragma once

#include <string>
#include <vector>

namespace lexicomp {

// The names in directory `dir` but "." and "..", in the order the system gives them; false,
// and none, when it cannot be read. libstdc++'s directory iterators allocate inside functions
// that may not throw, so running out of memory while they list ended the process; this throws
// std::bad_alloc there, as any allocation does.
bool directory_names(const std::string& dir, std::vector<std::string>& names);

// What `path` is, its symbolic links followed; a path that cannot be looked at is neither.
bool is_regular_file_at(const std::string& path);
// The same, without following a link: a link to a directory is not one.
bool is_directory_itself(const std::string& path);

}  // namespace lexicomp
