#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "run/run.h"

namespace lexicomp {

enum class RecordState { WRITTEN, CHECK, SKIPPED, FAILED, FATAL };

// One language file's outcome, the same numbers wherever they are shown. For a translation,
// translated + rejected + missing == strings always.
struct ResultRecord {
  bool master = false;
  std::string file;
  std::string pack;
  int64_t strings = 0;
  // The master's own.
  int64_t case_variants = 0;
  uint32_t version = 0;
  // A translation's.
  int64_t translated = 0;
  int64_t rejected = 0;
  int64_t missing = 0;
  int64_t unknown = 0;
  int64_t stale = -1;  // translated strings whose master text changed since; -1: not judged
  int32_t warnings = 0;
  int32_t errors = 0;
  RecordState state = RecordState::WRITTEN;
};

// "written", "check", "skipped", "failed" or "fatal", as the records show it.
const char* state_name(RecordState state);

// The master's numbers from its strings; the counts and state are the caller's.
ResultRecord master_record(const Master& master, const std::string& pack);
// A translation's numbers from its overlay on the master, as far as it was read.
ResultRecord translation_record(const Run& run, const std::string& pack);

// Tenths of a percent, rounded down, computed in integers: 1000 (complete) for no strings.
int64_t percent_tenths(int64_t translated, int64_t strings);
// "98.0": tenths as a number with one decimal.
std::string tenths_text(int64_t tenths);
// "80.0" or "99.75": a percentage given in hundredths, with the decimals it was given with.
std::string hundredths_text(int32_t hundredths);
// Whether t of s strings fall below P percent (in hundredths): 100·t < P·s, exactly.
bool below_percentage(int64_t translated, int64_t strings, int32_t hundredths);

// "lang/german.txt: 58800 of 60000 strings translated (98.0%), ..." without its line end.
std::string record_text(const ResultRecord& record);
// {"master": {...}, "translations": [...]} and a line end; `master` may stand alone.
std::string records_json(const ResultRecord& master, const std::vector<ResultRecord>& translations);

}  // namespace lexicomp
