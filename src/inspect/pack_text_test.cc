#include "inspect/pack_text.h"

#include <gtest/gtest.h>

#include <string>

#include "markup/signature.h"
#include "output/encoder.h"
#include "source/language_reader.h"
#include "testing/test_run.h"

namespace lexicomp {
namespace {

using namespace std::string_literals;

struct Shown {
  std::string text;
  bool exact;
};

// `bytes` (or, when empty, `text` encoded as the encoder encodes it against the signature of
// `master`) shown back, in a language whose pragmas are `pragmas`.
Shown show(const std::string& pragmas, const std::string& master, const std::string& text,
           const std::string& bytes = "", bool signature = true, bool genders = true) {
  TestRun t;
  read_language_text(t.run, "lang/english.txt", pragmas, true);
  EncoderState& enc = t.encoder.enc;
  enc.strict_plural_count = true;
  extract_signature(t.diag, t.lang, enc.current_signature, master.c_str());
  std::string encoded = bytes;
  if (encoded.empty()) {
    encode_text(t.encoder, text.c_str());
    encoded.assign(reinterpret_cast<const char*>(enc.put_buffer), enc.put_length);
  }
  TextNames names{signature ? &enc.current_signature : nullptr, &t.lang, genders,
                  t.lang.plural_form};
  ShownText shown = show_text(decode_text(encoded, 0, 0, t.diag), names);
  return {shown.text, shown.exact};
}

TEST(ShowText, ConsumersAndPositionsByTheMastersSignature) {
  const struct {
    const char* master;
    const char* text;
    bool signature;
    const char* shown;
  } cases[] = {
      {"{STRING2} {NUM}", "{1:NUM} {0:STRING2}", true, "{1:NUM} {0:STRING2}"},
      // Without it, numbers are argument offsets and codes name their first row.
      {"{STRING2} {NUM}", "{1:NUM} {0:STRING2}", false, "{2:NUM} {0:STRING2}"},
      {"{VEHICLE}", "{VEHICLE}", true, "{VEHICLE}"},
      {"{VEHICLE}", "{VEHICLE}", false, "{COMPANY}"},
      // A translation's consumer is encoded as its master's, and shown as that.
      {"{STRING2}", "{STRING}", true, "{STRING2}"},
      {"{0:NUM} {1:NUM}", "{0:NUM} {1:NUM}", true, "{NUM} {NUM}"},
      {"{1:CARGO} x {0:STATION} y {2:STATION}", "{1:CARGO} x {0:STATION} y {2:STATION}", true,
       "{1:CARGO} x {0:STATION} y {2:STATION}"},
      // P takes the argument consumed last by default, G the next one.
      {"{NUM}", "{NUM} {P 0 a b}", true, "{NUM} {P a b}"},
      {"{NUM} {NUM}", "{NUM} {NUM} {P -2 a b}", true, "{NUM} {NUM} {P 0 a b}"},
      {"{NUM} {NUM}", "{NUM} {P +0 a b}", true, "{NUM} {P 1 a b}"},
      {"{NUM} {NUM}", "{P 1 a b}{NUM}", true, "{P 1 a b}{NUM}"},
      {"{STRING}", "{G 0 le la}{STRING}", true, "{G le la}{STRING}"},
      {"{STRING}", "{STRING} {G 0 le la}", true, "{STRING} {G 0 le la}"},
      {"{STRING2} {NUM}", "{STRING2} {G 1 le la}", true, "{STRING2} {G le la}"},
      // A first word that would read as a number, or as G's '=', keeps the position before it.
      {"{NUM}", "{NUM} {P 0 2nd 3rd}", true, "{NUM} {P 0 2nd 3rd}"},
      {"{NUM}", "{NUM} {P 0 -a +b}", true, "{NUM} {P 0 -a +b}"},
      {"{STRING}", "{G 0 =a b}{STRING}", true, "{G 0 =a b}{STRING}"},
      {"{NUM}", "{NUM} {P \"\" \"a b\"}", true, "{NUM} {P \"\" \"a b\"}"},
      // Counted commands keep their master's parameter text, which a translation must repeat.
      {"{SETX 0x10}{SETXY 1  02}{BLUE x}", "{SETX 0x10}{SETXY 1  02}{BLUE x}", true,
       "{SETX 0x10}{SETXY 1  02}{BLUE x}"},
      {"{SETX 1}{SETX 2}", "{SETX 2}{SETX 1}", true, "{SETX 2}{SETX 1}"},
      {"{SETX 0x10}", "{SETX 0x10}", false, "{SETX 16}"},
      // A master case text may select a case on any consumer.
      {"{NUM}", "{STRING.nom} x", true, "{STRING.nom} x"},
      {"{STRING1}", "{STRING.nom}", true, "{STRING1.nom}"},
      {"{NUM}", "{G=f}{NBSP}{}{{}", true, "{G=f}{NBSP}{}{{}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.master) + " / " + c.text);
    Shown shown = show("##gender m f\n##case nom acc\n", c.master, c.text, "", c.signature);
    EXPECT_EQ(c.shown, shown.text);
    EXPECT_TRUE(shown.exact);
  }
}

TEST(ShowText, WhatCannotCompileBackIsNotExact) {
  const struct {
    const char* pragmas;
    const char* master;
    std::string bytes;
    bool genders;
    const char* shown;
  } cases[] = {
      // A raw 0x8E in a text whose master has STRING there.
      {"", "{STRING}", "\x8e"s, true, "{NUM}"},
      // The encoder never switches to the position it is at, nor to an offset inside a
      // consumer of several slots.
      {"", "{NUM}", "\x8c\x00\x8e"s, true, "{0:NUM}"},
      {"", "{STRING2} {NUM}", "\x8c\x01\x8e"s, true, "{0x8C}{0x01}{NUM}"},
      {"", "{NUM}", "\x8e\x20\x8e"s, true, "{NUM} {NUM}"},   // no second position
      {"##gender m m\n", "", "\x87\x01"s, true, "{G=#1}"},   // the first m is found by name
      {"##gender m f\n", "", "\x87\x01"s, false, "{G=#1}"},  // genders of no file at hand
      {"##gender m f\n", "", "\x87\x02"s, true, "{G=#2}"},
      {"##case a a\n", "{STRING}", "\x9d\x02\x88"s, true, "{STRING.#2}"},
      {"##case \"x y\"\n", "{STRING}", "\x9d\x01\x88"s, true, "{STRING.#1}"},
      {"##case a\n", "{STRING}", "\x9d\x01\x8e"s, true, "{NUM.a}"},  // not the signature's
      // Choices the language does not allow.
      {"##plural 0\n", "{NUM}", "\x8e\x8d\x00\x01\x01\x61"s, true, "{NUM}{P a}"},
      {"##gender m f\n", "{NUM}", "\x85\x0d\x00\x01\x01\x61\x8e"s, true, "{G a}{NUM}"},
      {"", "{NUM}", "\x8e\x8d\x00\x02\x01\x01\x7d\x62"s, true, "{NUM}{P {0x7D} b}"},
      // A word's line end or zero byte, raw, would end the dump's line or the text.
      {"", "{NUM}", "\x8e\x8d\x00\x02\x01\x01\x0a\x62"s, true, "{NUM}{P {0x0A} b}"},
      {"", "{NUM}", "\x8e\x8d\x00\x02\x01\x01\x00\x62"s, true, "{NUM}{P {0x00} b}"},
      {"", "{NUM}", "\x8e\x8d\x00\x02\x03\x01\x22\x20\x22\x62"s, true, "{NUM}{P \"\" \"\" b}"},
      {"", "", "A "s, true, "A "},  // a line's trailing blank is trimmed away
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    Shown shown = show(c.pragmas, c.master, "", c.bytes, true, c.genders);
    EXPECT_EQ(c.shown, shown.text);
    EXPECT_FALSE(shown.exact);
  }
}

TEST(CaseLineLabel, NameOrNumber) {
  TestRun t;
  read_language_text(t.run, "lang/english.txt", "##case nom a:b \"x y\" nom\n", true);
  const struct {
    int32_t index;
    const char* label;
    bool exact;
  } cases[] = {{1, "nom", true}, {2, "#2", false}, {3, "x y", true},
               {4, "#4", false}, {5, "#5", false}, {0, "#0", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    bool exact = true;
    EXPECT_EQ(c.label, case_line_label(c.index, &t.lang, exact));
    EXPECT_EQ(c.exact, exact);
  }
}

}  // namespace
}  // namespace lexicomp
