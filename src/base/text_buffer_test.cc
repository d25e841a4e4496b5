#include "base/text_buffer.h"

#include <gtest/gtest.h>

#include <string>

namespace lexicomp {
namespace {

// Texts are C strings cut out of the buffer, so a zero must always stand behind its bytes.
TEST(TextBuffer, AlwaysEndsInAZeroBehindItsBytes) {
  TextBuffer copy(std::string_view("ab\0cd", 5));
  EXPECT_EQ(5u, copy.size());
  EXPECT_EQ(std::string("ab\0cd\0", 6), std::string(copy.c_str(), 6));

  TextBuffer filled(3);
  ASSERT_EQ(3u, filled.size());
  filled.data()[0] = 'x';
  filled.data()[1] = 'y';
  filled.data()[2] = 'z';
  EXPECT_STREQ("xyz", filled.c_str());
  filled.shrink(1);  // a file that turned out shorter than its size said
  EXPECT_EQ(1u, filled.size());
  EXPECT_STREQ("x", filled.c_str());
  filled.shrink(5);  // never grows
  EXPECT_EQ(1u, filled.size());

  TextBuffer empty(std::string_view(""));
  EXPECT_EQ(0u, empty.size());
  EXPECT_STREQ("", empty.c_str());
}

}  // namespace
}  // namespace lexicomp
