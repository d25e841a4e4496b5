#include "stale/author_date.h"

#include <cstdio>

namespace lexicomp {
namespace {

int64_t zone_seconds(std::string_view zone) {
  if (zone.size() != 5 || (zone[0] != '+' && zone[0] != '-')) return 0;
  int64_t digits[4];
  for (size_t i = 0; i < 4; ++i) {
    char c = zone[i + 1];
    if (c < '0' || c > '9') return 0;
    digits[i] = c - '0';
  }
  int64_t seconds = (digits[0] * 10 + digits[1]) * 3600 + (digits[2] * 10 + digits[3]) * 60;
  return zone[0] == '-' ? -seconds : seconds;
}

int64_t floor_div(int64_t a, int64_t b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }

}  // namespace

std::string author_date(int64_t seconds, std::string_view zone) {
  // Days to the proleptic Gregorian calendar, counted in eras of 400 years from 0000-03-01.
  int64_t local = seconds;
  // git's number is any number: at the very ends the zone is left out rather than overflow.
  if (__builtin_add_overflow(seconds, zone_seconds(zone), &local)) local = seconds;
  int64_t days = floor_div(local, 86400) + 719468;
  int64_t era = floor_div(days, 146097);
  int64_t day_of_era = days - era * 146097;
  int64_t year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  int64_t day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  int64_t month_index = (5 * day_of_year + 2) / 153;  // March is 0
  int64_t day = day_of_year - (153 * month_index + 2) / 5 + 1;
  int64_t month = month_index < 10 ? month_index + 3 : month_index - 9;
  int64_t year = year_of_era + era * 400 + (month <= 2 ? 1 : 0);
  char text[64];
  std::snprintf(text, sizeof text, "%04lld-%02lld-%02lld", static_cast<long long>(year),
                static_cast<long long>(month), static_cast<long long>(day));
  return text;
}

}  // namespace lexicomp
