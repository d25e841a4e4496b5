/*
 * Counts how a language's strings fared and renders the counts as a line of text or as JSON.
 * master_record and translation_record both walk the master's string table, so a translation is
 * measured against the master's strings, not its own. Neither sets the state, the warnings, the
 * errors or the stale count, so these must be filled in before rendering. Both renderers share the
 * percentage and hex helpers and branch on the master flag, as the two kinds carry different
 * counts.
 */
#include "report/result_record.h"

#include <cstdio>

#include "base/count_of.h"
#include "base/diagnostic_format.h"
#include "base/game_charset.h"

namespace lexicomp {

// With no default label, a compiler that checks enum switches can point out a state without a
// name; a value outside the enumerators gives an empty string.
const char* state_name(RecordState state) {
  switch (state) {
    case RecordState::WRITTEN:
      return "written";
    case RecordState::CHECK:
      return "check";
    case RecordState::SKIPPED:
      return "skipped";
    case RecordState::FAILED:
      return "failed";
    case RecordState::FATAL:
      return "fatal";
  }
  return "";
}

namespace {

// Upper case without leading zeros: 171 gives "0xAB". The longest result takes 11 bytes with its
// zero.
std::string hex(uint32_t value) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "0x%X", value);
  return digits;
}

// The comma comes first, so this cannot write an object's first field. The key is not escaped.
void add_field(std::string& out, const char* key, int64_t value) {
  out += ", \"";
  out += key;
  out += "\": ";
  out += std::to_string(value);
}

// JSON is UTF-8: the names of files are passed on as UTF-8 where they are, else read in the
// game's set, as diagnostics show them.
void add_string_field(std::string& out, const char* key, const std::string& value, bool first) {
  if (!first) out += ", ";
  out += '"';
  out += key;
  out += "\": ";
  append_json_string(out, file_name_as_utf8(value));
}

std::string record_json(const ResultRecord& r) {
  std::string out = "{";
  add_string_field(out, "file", r.file, true);
  add_string_field(out, "pack", r.pack, false);
  add_field(out, "strings", r.strings);
  if (r.master) {
    add_field(out, "case_variants", r.case_variants);
    add_string_field(out, "version", hex(r.version), false);
  } else {
    add_field(out, "translated", r.translated);
    add_field(out, "rejected", r.rejected);
    add_field(out, "missing", r.missing);
    add_field(out, "unknown", r.unknown);
    // The sum of two fields already written, so a reader must not add it to them.
    add_field(out, "untranslated", r.rejected + r.missing);
    // A negative count means there is none to report, which differs from 0: the key is left out.
    if (r.stale >= 0) add_field(out, "stale", r.stale);
    out += ", \"percent\": " + tenths_text(percent_tenths(r.translated, r.strings));
  }
  add_field(out, "warnings", r.warnings);
  add_field(out, "errors", r.errors);
  add_string_field(out, "state", state_name(r.state), false);
  out += "}";
  return out;
}

}  // namespace

ResultRecord master_record(const Master& master, const std::string& pack) {
  ResultRecord record;
  record.master = true;
  record.file = master.file;
  record.pack = pack;
  record.version = master.version_hash;
  for_each_string(master.table, [&](uint32_t, const StringEntry& entry) {
    ++record.strings;
    for (const CaseVariant& variant : entry.master_cases) {
      (void)variant;
      ++record.case_variants;
    }
  });
  return record;
}

ResultRecord translation_record(const Run& run, const std::string& pack) {
  ResultRecord record;
  record.file = run.translation.file;
  record.pack = pack;
  record.unknown = run.translation.unknown;
  const TranslatedStrings& own = run.translation.strings;
  for_each_string(run.master->table, [&](uint32_t id, const StringEntry&) {
    ++record.strings;
    // Without translated strings no id is looked up, and the string ends up as missing.
    if (own.empty()) return;
    // Text wins over the rejected mark, so no string counts twice and the remainder below cannot
    // go negative.
    if (own[id].text != nullptr) {
      ++record.translated;
    } else if (own[id].rejected) {
      ++record.rejected;
    }
  });
  record.missing = record.strings - record.translated - record.rejected;
  return record;
}

// Rounds down: 1999 of 2000 gives 999, so 100.0% never hides an untranslated string. No strings at
// all count as complete.
int64_t percent_tenths(int64_t translated, int64_t strings) {
  return strings == 0 ? 1000 : translated * 1000 / strings;
}

// Needs a value of zero or more, as a remainder's sign would land behind the point.
std::string tenths_text(int64_t tenths) {
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
}

// Keeps one decimal and adds the second where it is not zero: 9500 gives "95.0", 9555 gives
// "95.55".
std::string hundredths_text(int32_t hundredths) {
  std::string text = std::to_string(hundredths / 100) + "." + std::to_string(hundredths / 10 % 10);
  if (hundredths % 10 != 0) text += std::to_string(hundredths % 10);
  return text;
}

// Multiplied out instead of divided, so no rounding blurs the limit: 1999 of 2000 against 9995
// compares 19990000 with itself and is not below. Without strings the answer is false.
bool below_percentage(int64_t translated, int64_t strings, int32_t hundredths) {
  return 10000 * translated < static_cast<int64_t>(hundredths) * strings;
}

std::string record_text(const ResultRecord& r) {
  std::string out = r.file + ": ";
  if (r.master) {
    out += count_of(r.strings, "string", "strings") + ", " +
           count_of(r.case_variants, "case variant", "case variants") + ", version " +
           hex(r.version);
  } else {
    out += std::to_string(r.translated) + " of " + count_of(r.strings, "string", "strings") +
           " translated (" + tenths_text(percent_tenths(r.translated, r.strings)) + "%), " +
           std::to_string(r.rejected + r.missing) + " untranslated (" + std::to_string(r.rejected) +
           " rejected, " + std::to_string(r.missing) + " missing), " + std::to_string(r.unknown) +
           " unknown";
    if (r.stale >= 0) out += ", " + std::to_string(r.stale) + " stale";
  }
  // The written state goes unmarked; any other is named in brackets at the end.
  if (r.state != RecordState::WRITTEN) {
    out += " [";
    out += state_name(r.state);
    out += "]";
  }
  return out;
}

std::string records_json(const ResultRecord& master,
                         const std::vector<ResultRecord>& translations) {
  std::string out = "{\"master\": " + record_json(master) + ", \"translations\": [";
  for (size_t i = 0; i < translations.size(); ++i) {
    if (i != 0) out += ", ";
    out += record_json(translations[i]);
  }
  out += "]}\n";
  return out;
}

}  // namespace lexicomp
