#pragma once

#include <string>
#include <string_view>

namespace lexicomp {

// The local path of a file: URI, percent escapes decoded; empty for any other URI.
std::string path_of_uri(std::string_view uri);

// The file: URI of an absolute path.
std::string uri_of_path(std::string_view path);

// `path` relative to directory `root` when it lies under it, else `path` itself.
std::string relative_to(std::string_view root, std::string_view path);

}  // namespace lexicomp
