#include "base/thread_memory.h"

#include <gtest/gtest.h>
#include <sys/mman.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

namespace lexicomp {
namespace {

constexpr size_t HUGE_PAGE = 2 << 20;

// Whether the system hands out huge pages on request at all.
bool huge_pages_on_request() {
  std::ifstream mode("/sys/kernel/mm/transparent_hugepage/enabled");
  std::string line;
  return std::getline(mode, line) && line.find("[never]") == std::string::npos;
}

// The flags of the memory map's entry that holds `address`, as /proc/self/smaps lists them.
std::string map_flags_at(const void* address) {
  const uintptr_t at = reinterpret_cast<uintptr_t>(address);
  std::ifstream smaps("/proc/self/smaps");
  std::string line;
  bool inside = false;
  while (std::getline(smaps, line)) {
    uintptr_t start = 0, end = 0;
    char dash = 0;
    std::istringstream range(line);
    if (range >> std::hex >> start >> dash >> end && dash == '-') {
      inside = start <= at && at < end;
    } else if (inside && line.rfind("VmFlags:", 0) == 0) {
      return line;
    }
  }
  return {};
}

// A fresh map of its own, so that nothing else the process allocates shares its entry.
struct Mapping {
  explicit Mapping(size_t size_) : size(size_) {
    data = static_cast<char*>(
        mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
  }
  ~Mapping() {
    if (data != MAP_FAILED) munmap(data, size);
  }
  size_t size;
  char* data;
};

TEST(PreferHugePages, AdvisesTheWholeHugePagesInsideABufferAndLeavesASmallOneAlone) {
  if (!huge_pages_on_request()) GTEST_SKIP() << "no transparent huge pages here";
  Mapping map(7 * HUGE_PAGE);
  ASSERT_NE(map.data, MAP_FAILED);
  char* base = reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(map.data) + HUGE_PAGE - 1) &
                                       ~uintptr_t(HUGE_PAGE - 1));
  // A buffer that starts past a huge page's boundary, as the allocator's do, and ends on one.
  char* buffer = base + 4096;
  prefer_huge_pages(buffer, 4 * HUGE_PAGE - 4096);
  EXPECT_NE(map_flags_at(base + HUGE_PAGE).find(" hg"), std::string::npos)
      << map_flags_at(base + HUGE_PAGE);
  EXPECT_NE(map_flags_at(base + 4 * HUGE_PAGE - 1).find(" hg"), std::string::npos);
  // The bytes before the first whole huge page, and those after the buffer, are not advised.
  EXPECT_EQ(map_flags_at(buffer).find(" hg"), std::string::npos) << map_flags_at(buffer);
  EXPECT_EQ(map_flags_at(base + 4 * HUGE_PAGE).find(" hg"), std::string::npos);

  // Too small to hold a whole huge page wherever it starts.
  char* small = base + 5 * HUGE_PAGE + 4096;
  prefer_huge_pages(small, HUGE_PAGE - 4096);
  EXPECT_EQ(map_flags_at(small).find(" hg"), std::string::npos) << map_flags_at(small);
}

}  // namespace
}  // namespace lexicomp
