/*
 * Checks how a language file's outcome is turned into text: percentages cut to tenths, the exact
 * comparison with a required percentage, the one-line summary and the JSON. The number tests run
 * tables of cases through functions that depend on their arguments alone. The record tests fill
 * ResultRecord by hand, so they need neither a run nor a master.
 */
#include "report/result_record.h"

#include <gtest/gtest.h>

namespace lexicomp {
namespace {

// Rounded down in integers, so that nothing short of complete shows 100.0%.
TEST(Percentages, RoundedDownAndComparedExactly) {
  // 4 of 7 is 57.14%, which gives 571 tenths and "57.1"; 2 of 3 shows "66.6" where rounding to
  // nearest would show "66.7".
  const struct {
    int64_t translated, strings;
    const char* shown;
  } shown[] = {
      {0, 0, "100.0"},         {0, 7, "0.0"},       {4, 7, "57.1"},
      {1, 3, "33.3"},          {2, 3, "66.6"},      {59999, 60000, "99.9"},
      {60000, 60000, "100.0"}, {1, 1000000, "0.0"}, {999, 1000, "99.9"},
  };
  for (const auto& c : shown) {
    SCOPED_TRACE(std::to_string(c.translated) + "/" + std::to_string(c.strings));
    EXPECT_EQ(c.shown, tenths_text(percent_tenths(c.translated, c.strings)));
  }
  // With the limit in hundredths the comparison is 10000·t < hundredths·s. 4 of 7 gives 40000,
  // against 39998 for 5714 and 40005 for 5715, so only the second is below. A share equal to the
  // limit is not below it, as 1 of 2 at 5000 shows.
  const struct {
    int64_t translated, strings;
    int32_t hundredths;
    bool below;
  } gates[] = {
      {4, 7, 5714, false},  {4, 7, 5715, true},
      {0, 0, 10000, false}, {1, 2, 5000, false},
      {1, 2, 5001, true},   {59999, 60000, 10000, true},
      {0, 5, 0, false},     {2000000000, 3000000000, 6667, true},  // no overflow in 64 bits
  };
  for (const auto& c : gates) {
    SCOPED_TRACE(std::to_string(c.translated) + "/" + std::to_string(c.strings) + " vs " +
                 std::to_string(c.hundredths));
    EXPECT_EQ(c.below, below_percentage(c.translated, c.strings, c.hundredths));
  }
  EXPECT_EQ("80.0", hundredths_text(8000));
  EXPECT_EQ("99.5", hundredths_text(9950));
  EXPECT_EQ("99.75", hundredths_text(9975));
  EXPECT_EQ("0.05", hundredths_text(5));
}

// A count of one takes the singular; the adjectives after a count have no number.
TEST(RecordText, NounsAgreeWithTheirCounts) {
  ResultRecord master;
  master.master = true;
  master.file = "lang/english.txt";
  master.version = 0x38E008B9;
  ResultRecord translation;
  translation.file = "lang/de.txt";
  const struct {
    int64_t strings, case_variants, translated;
    const char *master_text, *translation_text;
  } cases[] = {
      {0, 0, 0, "0 strings, 0 case variants", "0 of 0 strings translated (100.0%)"},
      {1, 1, 1, "1 string, 1 case variant", "1 of 1 string translated (100.0%)"},
      {1, 2, 0, "1 string, 2 case variants", "0 of 1 string translated (0.0%)"},
      {2, 1, 1, "2 strings, 1 case variant", "1 of 2 strings translated (50.0%)"},
      {11, 21, 1, "11 strings, 21 case variants", "1 of 11 strings translated (9.0%)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.master_text);
    master.strings = translation.strings = c.strings;
    master.case_variants = c.case_variants;
    translation.translated = c.translated;
    // Nothing is rejected here, so the missing strings take up the rest and the counts still add
    // up to the strings.
    translation.missing = c.strings - c.translated;
    EXPECT_EQ(std::string("lang/english.txt: ") + c.master_text + ", version 0x38E008B9",
              record_text(master));
    EXPECT_EQ(std::string("lang/de.txt: ") + c.translation_text + ", " +
                  std::to_string(translation.missing) + " untranslated (0 rejected, " +
                  std::to_string(translation.missing) + " missing), 0 unknown",
              record_text(translation));
  }
  // Builds on what the last case left in the record: 11 strings, 1 translated and 10 missing.
  translation.state = RecordState::SKIPPED;
  EXPECT_EQ(
      "lang/de.txt: 1 of 11 strings translated (9.0%), 10 untranslated (0 rejected, 10 "
      "missing), 0 unknown [skipped]",
      record_text(translation));
}

}  // namespace
// JSON is UTF-8: a file name that is UTF-8 stays as it is, one that is not is read in the
// game's set, so no byte of it is lost.
TEST(RecordJson, FileNamesArriveAsUtf8) {
  ResultRecord master;
  master.master = true;
  master.file = "lang/english.txt";
  ResultRecord latin1;
  // The literal is split because "b" and "e" are hex digits and would otherwise become part of the
  // escape.
  latin1.file =
      "lang/\xFC"
      "ber.txt";
  latin1.pack =
      "lang/\xFC"
      "ber.lng";
  ResultRecord utf8;
  utf8.file =
      "lang/\xC3\xBC"
      "ber.txt";
  const std::string json = records_json(master, {latin1, utf8});
  // Only the Latin-1 record has a pack, so a match that spans both fields comes from the converted
  // names.
  EXPECT_NE(std::string::npos, json.find("\"file\": \"lang/\xC3\xBC"
                                         "ber.txt\", \"pack\": "
                                         "\"lang/\xC3\xBC"
                                         "ber.lng\""));
  // The byte 0xFC occurs nowhere in valid UTF-8, so finding one would mean that a name went
  // through raw.
  EXPECT_EQ(std::string::npos, json.find("\xFC"));
  EXPECT_EQ(std::string::npos, json.find("\xEF\xBF\xBD"));  // U+FFFD
}

}  // namespace lexicomp
