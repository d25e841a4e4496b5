#include "base/file_bytes.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

#include "base/thread_memory.h"

namespace lexicomp {
namespace {

// The smallest page size there is: a larger page is touched more than once, to no harm.
constexpr size_t TOUCH_STRIDE = 4096;

}  // namespace

FileBytes read_file_bytes(const std::string& path) {
  FileBytes bytes;
  TextBuffer& buffer = bytes.buffer;
  if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
    // Read straight into a buffer of the file's size, so that its bytes are held once; a file
    // that grows meanwhile, or has no size to ask for, makes the buffer grow.
    std::error_code no_size;
    uintmax_t size = std::filesystem::file_size(path, no_size);
    buffer = TextBuffer(no_size ? 0 : static_cast<size_t>(size));
    prefer_huge_pages(buffer.data(), buffer.size());
    // Each page is touched before the read fills it: a page first met inside the read is
    // faulted in with the memory map of the whole process locked, which stalls the other
    // translations of --all on every page of every file.
    for (size_t at = 0; at < buffer.size(); at += TOUCH_STRIDE) buffer.data()[at] = '\0';
    size_t got = std::fread(buffer.data(), 1, buffer.size(), file);
    buffer.shrink(got);
    std::string more;
    char chunk[65536];
    while (size_t count = std::fread(chunk, 1, sizeof chunk, file)) more.append(chunk, count);
    if (!more.empty()) {
      TextBuffer grown(got + more.size());
      std::memcpy(grown.data(), buffer.c_str(), got);
      std::memcpy(grown.data() + got, more.data(), more.size());
      buffer = std::move(grown);
    }
    bytes.read = !std::ferror(file);
    std::fclose(file);
  }
  return bytes;
}

}  // namespace lexicomp
