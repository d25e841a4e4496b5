#include "stale/author_date.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace lexicomp {
namespace {

TEST(AuthorDate, IsTheDayWhereTheAuthorWas) {
  struct Case {
    int64_t seconds;
    const char* zone;
    const char* day;
  };
  const Case cases[] = {
      {0, "+0000", "1970-01-01"},
      {-1, "+0000", "1969-12-31"},
      {951782400, "+0000", "2000-02-29"},  // a leap day of a century year
      {1772323200, "+0000", "2026-03-01"},
      // 2026-03-01 00:30 UTC is still February in New York, and March the 1st in Berlin.
      {1772325000, "-0500", "2026-02-28"},
      {1772325000, "+0100", "2026-03-01"},
      // 2026-02-28 23:30 UTC is the next day in India (+05:30) but not at +0029.
      {1772321400, "+0530", "2026-03-01"},
      {1772321400, "+0029", "2026-02-28"},
      {4102444799, "+0000", "2099-12-31"},
      // A zone that does not read as one counts as UTC.
      {1772325000, "bogus", "2026-03-01"},
      {1772325000, "-05:0", "2026-03-01"},
      {1772325000, "", "2026-03-01"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.day, author_date(c.seconds, c.zone)) << c.seconds;
  // Any number git may give is a day, far as it is.
  EXPECT_EQ("292277026596-12-04", author_date(INT64_MAX, "+0100"));
  EXPECT_EQ("-292277022657-01-27", author_date(INT64_MIN, "-0100"));
}

}  // namespace
}  // namespace lexicomp
