#include "base/diagnostic_format.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "testing/hex.h"

namespace lexicomp {
namespace {

const std::string FFFD = "\xEF\xBF\xBD";

std::string json(std::string_view bytes) {
  std::string out;
  append_json_string(out, bytes);
  return out;
}

// Decodes UTF-8 from the bit patterns and the code point's value rather than from byte ranges,
// so it does not share a blind spot with the encoder. A byte that starts no valid sequence
// gives U+FFFD when `replace` is set and fails the decoding otherwise.
std::optional<std::u32string> decode_utf8(std::string_view bytes, bool replace) {
  static const uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
  std::u32string out;
  size_t at = 0;
  while (at < bytes.size()) {
    const uint8_t lead = static_cast<uint8_t>(bytes[at]);
    size_t length = lead < 0x80         ? 1
                    : (lead >> 5) == 6  ? 2
                    : (lead >> 4) == 14 ? 3
                    : (lead >> 3) == 30 ? 4
                                        : 0;
    uint32_t point = length == 1 ? lead : length == 0 ? 0 : lead & (0x7F >> length);
    bool valid = length != 0 && at + length <= bytes.size();
    for (size_t k = 1; valid && k < length; ++k) {
      const uint8_t next = static_cast<uint8_t>(bytes[at + k]);
      valid = (next & 0xC0) == 0x80;
      point = point << 6 | (next & 0x3F);
    }
    valid = valid && point >= smallest[length] && point <= 0x10FFFF &&
            !(point >= 0xD800 && point <= 0xDFFF);
    if (!valid && !replace) return std::nullopt;
    out += valid ? point : U'\uFFFD';
    at += valid ? length : 1;
  }
  return out;
}

// A strict reader for the one JSON shape the formatter writes: an object of string keys with
// string or integer values, then '\n'. Strings must be valid UTF-8 without raw control
// characters and with only the escapes JSON allows. Fills `strings` with each decoded string
// value by key; returns false on anything that is not valid JSON.
class StrictJsonLine {
 public:
  explicit StrictJsonLine(std::string_view text) : text_(text) {}

  bool parse_object(std::vector<std::pair<std::string, std::u32string>>& strings) {
    skip_blanks();
    if (!take('{')) return false;
    skip_blanks();
    if (take('}')) return end_of_line();
    do {
      skip_blanks();
      std::u32string key;
      if (!parse_string(key)) return false;
      skip_blanks();
      if (!take(':')) return false;
      skip_blanks();
      std::u32string value;
      if (peek() == '"') {
        if (!parse_string(value)) return false;
        strings.emplace_back(to_ascii(key), value);
      } else if (!parse_integer()) {
        return false;
      }
      skip_blanks();
    } while (take(','));
    return take('}') && end_of_line();
  }

  bool parse_string(std::u32string& out) {
    if (!take('"')) return false;
    std::string raw;  // the bytes between escapes, checked as UTF-8 in one piece
    auto flush = [&]() {
      auto decoded = decode_utf8(raw, false);
      if (!decoded) return false;
      out += *decoded;
      raw.clear();
      return true;
    };
    while (at_ < text_.size()) {
      const uint8_t c = static_cast<uint8_t>(text_[at_++]);
      if (c == '"') return flush();
      if (c < 0x20) return false;
      if (c != '\\') {
        raw += static_cast<char>(c);
        continue;
      }
      if (!flush() || at_ >= text_.size()) return false;
      const char e = text_[at_++];
      static const std::string_view shorts = "\"\\/bfnrt";
      static const std::u32string_view meanings = U"\"\\/\b\f\n\r\t";
      if (size_t i = shorts.find(e); i != std::string_view::npos) {
        out += meanings[i];
      } else if (e == 'u') {
        uint32_t unit = 0;
        if (!parse_hex4(unit)) return false;
        // The formatter never needs a pair; a lone surrogate escape is not a character.
        if (unit >= 0xD800 && unit <= 0xDFFF) return false;
        out += static_cast<char32_t>(unit);
      } else {
        return false;
      }
    }
    return false;
  }

 private:
  char peek() const { return at_ < text_.size() ? text_[at_] : '\0'; }
  bool take(char c) {
    if (at_ >= text_.size() || text_[at_] != c) return false;
    ++at_;
    return true;
  }
  void skip_blanks() {
    while (peek() == ' ') ++at_;
  }
  bool end_of_line() { return take('\n') && at_ == text_.size(); }
  bool parse_integer() {
    take('-');
    if (peek() == '0') {
      ++at_;
      return !(peek() >= '0' && peek() <= '9');
    }
    size_t start = at_;
    while (peek() >= '0' && peek() <= '9') ++at_;
    return at_ > start;
  }
  bool parse_hex4(uint32_t& unit) {
    for (int k = 0; k < 4; ++k) {
      if (at_ >= text_.size()) return false;
      const char h = text_[at_++];
      const int digit = h >= '0' && h <= '9'   ? h - '0'
                        : h >= 'a' && h <= 'f' ? h - 'a' + 10
                        : h >= 'A' && h <= 'F' ? h - 'A' + 10
                                               : -1;
      if (digit < 0) return false;
      unit = unit << 4 | digit;
    }
    return true;
  }
  static std::string to_ascii(const std::u32string& s) {
    std::string out;
    for (char32_t c : s) out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
  }

  std::string_view text_;
  size_t at_ = 0;
};

// Checks that `line` is valid JSON and that its strings decode to the characters of `file`
// and `message`, with U+FFFD for each stray byte.
void expect_valid_json_line(const std::string& line, std::string_view file,
                            std::string_view message) {
  std::vector<std::pair<std::string, std::u32string>> strings;
  ASSERT_TRUE(StrictJsonLine(line).parse_object(strings)) << hex(line);
  ASSERT_EQ(3u, strings.size()) << hex(line);
  EXPECT_EQ("file", strings[0].first);
  EXPECT_EQ(*decode_utf8(file, true), strings[0].second) << hex(line);
  EXPECT_EQ("message", strings[2].first);
  EXPECT_EQ(*decode_utf8(message, true), strings[2].second) << hex(line);
  // Legal raw, but a terminal would act on it.
  EXPECT_EQ(std::string::npos, line.find('\x7F')) << hex(line);
}

TEST(DiagnosticFormatText, IsTheBaseLineWithoutPrefix) {
  const struct {
    DiagnosticLevel level;
    int32_t line;
    std::string message;
    std::string expected;
  } cases[] = {
      {DiagnosticLevel::WARNING, 12, "Unknown name 'STR_X'",
       "lang/german.txt:12: Warning: Unknown name 'STR_X'\n"},
      {DiagnosticLevel::ERROR, 0, "100% \"odd\" \\ \xe9",
       "lang/german.txt:0: Error: 100% \"odd\" \\ \xe9\n"},
      {DiagnosticLevel::FATAL, -3, "", "lang/german.txt:-3: FATAL: \n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    // The prefix belongs to the machine-read forms only; the text form stays as it always was.
    EXPECT_EQ(c.expected, format_diagnostic(DiagnosticFormat::TEXT, "game/", "lang/german.txt",
                                            c.line, c.level, c.message));
  }
}

TEST(DiagnosticFormatJson, OneObjectPerLineWithFixedKeysAndBlanks) {
  const struct {
    std::string_view prefix;
    int32_t line;
    DiagnosticLevel level;
    std::string expected;
  } cases[] = {
      {"", 12, DiagnosticLevel::WARNING,
       "{\"file\": \"lang/german.txt\", \"line\": 12, \"level\": \"warning\", \"message\": "
       "\"m\"}\n"},
      {"game/", 0, DiagnosticLevel::ERROR,
       "{\"file\": \"game/lang/german.txt\", \"line\": 0, \"level\": \"error\", \"message\": "
       "\"m\"}\n"},
      {"", -3, DiagnosticLevel::FATAL,
       "{\"file\": \"lang/german.txt\", \"line\": -3, \"level\": \"fatal\", \"message\": \"m\"}\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(c.expected, format_diagnostic(DiagnosticFormat::JSON, c.prefix, "lang/german.txt",
                                            c.line, c.level, "m"));
  }
}

TEST(DiagnosticFormatJson, PathIsEscapedAfterJoiningPrefix) {
  // A two-byte character split across prefix and name is one character, not two stray bytes.
  EXPECT_EQ(
      "{\"file\": \"d\xc3\xa9/\\\"x\\\".txt\", \"line\": 1, \"level\": \"warning\", "
      "\"message\": \"\\u0001\"}\n",
      format_diagnostic(DiagnosticFormat::JSON, "d\xc3", "\xa9/\"x\".txt", 1,
                        DiagnosticLevel::WARNING, "\x01"));
}

TEST(DiagnosticFormatJson, EscapesControlsAndReplacesInvalidUtf8) {
  using namespace std::string_literals;
  const struct {
    std::string input;
    std::string expected;
  } cases[] = {
      // Quotes, backslashes and the short escapes.
      {"say \"hi\"", "\"say \\\"hi\\\"\""},
      {"a\\b\\", "\"a\\\\b\\\\\""},
      {"\n\r\t\b\f", "\"\\n\\r\\t\\b\\f\""},
      {"/", "\"/\""},
      // Other controls, NUL and DEL as \u00XX.
      {"\0x"s, "\"\\u0000x\""},
      {"\x01\x1b\x1f", "\"\\u0001\\u001b\\u001f\""},
      {"\x7f", "\"\\u007f\""},
      {" ~", "\" ~\""},
      // A Latin-1 byte alone is not UTF-8.
      {"\xe9", "\"" + FFFD + "\""},
      {"caf\xe9!", "\"caf" + FFFD + "!\""},
      // Valid sequences of every length pass through, at the edges of each length's range.
      {"\xc2\x80\xc3\xa9\xdf\xbf", "\"\xc2\x80\xc3\xa9\xdf\xbf\""},
      {"\xe0\xa0\x80\xe2\x82\xac\xed\x9f\xbf\xee\x80\x80\xef\xbf\xbf",
       "\"\xe0\xa0\x80\xe2\x82\xac\xed\x9f\xbf\xee\x80\x80\xef\xbf\xbf\""},
      {"\xf0\x90\x80\x80\xf0\x9f\x98\x80\xf4\x8f\xbf\xbf",
       "\"\xf0\x90\x80\x80\xf0\x9f\x98\x80\xf4\x8f\xbf\xbf\""},
      // A C1 control written as UTF-8 is a character JSON allows raw.
      {"\xc2\x85", "\"\xc2\x85\""},
      // Truncated sequences: each byte replaced, and what follows is read afresh.
      {"\xc3", "\"" + FFFD + "\""},
      {"\xe2\x82", "\"" + FFFD + FFFD + "\""},
      {"\xe2\x82x", "\"" + FFFD + FFFD + "x\""},
      {"\xf0\x9f\x98", "\"" + FFFD + FFFD + FFFD + "\""},
      {"\xe9\xc3\xa9", "\"" + FFFD + "\xc3\xa9\""},
      {"\xe2\"", "\"" + FFFD + "\\\"\""},
      // Lone continuation bytes.
      {"\x80\xbf", "\"" + FFFD + FFFD + "\""},
      // Overlong forms.
      {"\xc0\x80", "\"" + FFFD + FFFD + "\""},
      {"\xc1\xbf", "\"" + FFFD + FFFD + "\""},
      {"\xe0\x9f\xbf", "\"" + FFFD + FFFD + FFFD + "\""},
      {"\xf0\x8f\xbf\xbf", "\"" + FFFD + FFFD + FFFD + FFFD + "\""},
      // Surrogates.
      {"\xed\xa0\x80", "\"" + FFFD + FFFD + FFFD + "\""},
      {"\xed\xbf\xbf", "\"" + FFFD + FFFD + FFFD + "\""},
      // Above U+10FFFF, and bytes that never occur in UTF-8.
      {"\xf4\x90\x80\x80", "\"" + FFFD + FFFD + FFFD + FFFD + "\""},
      {"\xf5\x80\x80\x80", "\"" + FFFD + FFFD + FFFD + FFFD + "\""},
      {"\xfe\xff", "\"" + FFFD + FFFD + "\""},
      {"", "\"\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(hex(c.input));
    EXPECT_EQ(hex(c.expected), hex(json(c.input)));
  }
}

TEST(DiagnosticFormatJson, SequenceCutByTheEndOfTheViewIsInvalid) {
  // The bytes behind the view would complete each sequence; a decoder that peeks past the end
  // keeps a character that is not there (a std::string's NUL terminator hides this).
  const std::string_view buffer = "\xe2\x82\xac\xf0\x9f\x98\x80";
  EXPECT_EQ(hex("\"" + FFFD + FFFD + "\""), hex(json(buffer.substr(0, 2))));
  EXPECT_EQ(hex("\"" + FFFD + FFFD + FFFD + "\""), hex(json(buffer.substr(3, 3))));
  EXPECT_EQ(hex("\"" + FFFD + "\""), hex(json(buffer.substr(3, 1))));
}

TEST(DiagnosticFormatJson, AppendsToWhatIsThere) {
  std::string out = "[";
  append_json_string(out, "a");
  EXPECT_EQ("[\"a\"", out);
}

TEST(DiagnosticFormatJson, ValidatorRejectsWhatIsNotJson) {
  // Guards the validity test below against a reader that accepts anything.
  const std::string lines[] = {
      "{\"file\": \"a\", \"line\": 1, \"level\": \"warning\", \"message\": \"\x01\"}\n",
      "{\"file\": \"a\", \"line\": 1, \"level\": \"warning\", \"message\": \"\\x41\"}\n",
      "{\"file\": \"a\", \"line\": 1, \"level\": \"warning\", \"message\": \"\xe9\"}\n",
      "{\"file\": \"a\", \"line\": 1, \"level\": \"warning\", \"message\": \"\xed\xa0\x80\"}\n",
      "{\"file\": \"a\", \"line\": 1, \"level\": \"warning\", \"message\": \"\\ud800\"}\n",
      "{\"file\": \"a\", \"line\": 1, \"level\": \"warning\", \"message\": \"\\u12\"}\n",
      "{\"file\": \"a\", \"line\": 01, \"level\": \"warning\", \"message\": \"\"}\n",
      "{\"file\": \"a\", \"line\": 1, \"level\": \"warning\", \"message\": \"\"\"}\n",
      "{\"file\": \"a\", \"line\": 1, \"level\": \"warning\", \"message\": \"\n\"}\n",
      "{\"file\": \"a\", \"line\": 1, \"level\": \"warning\", \"message\": \"\"}",
      "{\"file\": \"a\", \"line\": 1, \"level\": \"warning\", \"message\": \"",
  };
  for (const auto& line : lines) {
    SCOPED_TRACE(hex(line));
    std::vector<std::pair<std::string, std::u32string>> strings;
    EXPECT_FALSE(StrictJsonLine(line).parse_object(strings));
  }
  std::vector<std::pair<std::string, std::u32string>> strings;
  EXPECT_TRUE(
      StrictJsonLine("{\"file\": \"\\u00e9\xc3\xa9\", \"line\": -1}\n").parse_object(strings));
  ASSERT_EQ(1u, strings.size());
  EXPECT_EQ(U"\u00e9\u00e9", strings[0].second);
}

TEST(DiagnosticFormatJson, AlwaysValidForHostileBytes) {
  std::vector<std::string> inputs = {
      "\"\\\"\\\\",
      "\\u0000",
      "}\n{\"file\": \"x\"",
      "\xef\xbb\xbf"
      "BOM",
      "\xc3\xa9\xe9\xc3",
      "\xf0\x9f\x98\x80\xf0\x9f\x98",
      "%0A\r\n%",
      std::string(300, '\xff'),
  };
  for (int b = 0; b < 256; ++b) {
    inputs.push_back(std::string(1, static_cast<char>(b)));
    inputs.push_back("a" + std::string(1, static_cast<char>(b)) + "z");
  }
  for (const auto& input : inputs) {
    SCOPED_TRACE(hex(input));
    expect_valid_json_line(
        format_diagnostic(DiagnosticFormat::JSON, "", input, 7, DiagnosticLevel::ERROR, input),
        input, input);
  }
}

TEST(DiagnosticFormatJson, EveryLeadByteWithBoundaryContinuations) {
  // Each lead byte followed by up to three bytes from the edges of the ranges that decide
  // validity, so every overlong, surrogate, out-of-range and truncated form shows up; the
  // decoded result must equal an independent decoder's.
  const uint8_t edges[] = {0x22, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xC3, 0xE2, 0xF0};
  int failures = 0;
  std::string input;
  auto check = [&]() {
    const std::string line =
        format_diagnostic(DiagnosticFormat::JSON, "", "f", 1, DiagnosticLevel::WARNING, input);
    std::vector<std::pair<std::string, std::u32string>> strings;
    const bool ok = StrictJsonLine(line).parse_object(strings) && strings.size() == 3 &&
                    strings[2].second == *decode_utf8(input, true) &&
                    line.find('\x7F') == std::string::npos;
    if (!ok && ++failures <= 10) ADD_FAILURE() << "input " << hex(input) << " gives " << hex(line);
  };
  for (int lead = 0; lead < 256; ++lead) {
    input.assign(1, static_cast<char>(lead));
    check();
    for (uint8_t b1 : edges) {
      input.resize(1);
      input += static_cast<char>(b1);
      check();
      for (uint8_t b2 : edges) {
        input.resize(2);
        input += static_cast<char>(b2);
        check();
        for (uint8_t b3 : edges) {
          input.resize(3);
          input += static_cast<char>(b3);
          check();
        }
      }
    }
  }
  EXPECT_EQ(0, failures);
}

TEST(DiagnosticFormatGithub, EscapesDataAndProperties) {
  const struct {
    std::string input;
    std::string data;
    std::string property;
  } cases[] = {
      {"100%", "100%25", "100%25"},
      {"a\r\nb\n", "a%0D%0Ab%0A", "a%0D%0Ab%0A"},
      {"a:b,c", "a:b,c", "a%3Ab%2Cc"},
      // An escape already in the text stays visible as written, not decoded by the reader.
      {"%0A%3A", "%250A%253A", "%250A%253A"},
      // No transcoding and no other escapes: bytes the game's files hold stay as they are.
      {"\xe9\xff\xc3 \"\\\t=;", "\xe9\xff\xc3 \"\\\t=;", "\xe9\xff\xc3 \"\\\t=;"},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(hex(c.input));
    EXPECT_EQ(c.data, github_escape_data(c.input));
    EXPECT_EQ(c.property, github_escape_property(c.input));
  }
}

TEST(DiagnosticFormatGithub, AnnotationLines) {
  const struct {
    std::string_view prefix;
    std::string_view file;
    int32_t line;
    DiagnosticLevel level;
    std::string_view message;
    std::string expected;
  } cases[] = {
      {"", "lang/german.txt", 12, DiagnosticLevel::WARNING, "Unknown name 'STR_X'",
       "::warning file=lang/german.txt,line=12::Unknown name 'STR_X'\n"},
      {"game/", "lang/german.txt", 3, DiagnosticLevel::ERROR, "a: b, c",
       "::error file=game/lang/german.txt,line=3::a: b, c\n"},
      // No fatal level in workflow commands.
      {"", "lang/german.txt", 5, DiagnosticLevel::FATAL, "Invalid pluralform 9",
       "::error file=lang/german.txt,line=5::Invalid pluralform 9\n"},
      // Line 0 is about the whole file.
      {"", "lang/german.txt", 0, DiagnosticLevel::WARNING, "42.0% translated",
       "::warning file=lang/german.txt::42.0%25 translated\n"},
      {"", "lang/german.txt", 0, DiagnosticLevel::FATAL, "x", "::error file=lang/german.txt::x\n"},
      {"c:,%/", "odd,na:me%\r\n.txt", 7, DiagnosticLevel::WARNING, "line\r\nbreak%::x",
       "::warning file=c%3A%2C%25/odd%2Cna%3Ame%25%0D%0A.txt,line=7::line%0D%0Abreak%25::x\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    const std::string line =
        format_diagnostic(DiagnosticFormat::GITHUB, c.prefix, c.file, c.line, c.level, c.message);
    EXPECT_EQ(c.expected, line);
    EXPECT_EQ(line.size() - 1, line.find_first_of("\r\n"));
  }
}

TEST(DiagnosticFormatGithub, NoticeIsOneLine) {
  EXPECT_EQ(
      "::notice file=game/lang/german.txt::3 warnings, 0 errors%0Alang/german.txt: 98.0%25 "
      "translated\n",
      github_notice("game/", "lang/german.txt",
                    "3 warnings, 0 errors\nlang/german.txt: 98.0% translated"));
  EXPECT_EQ("::notice file=a%3Ab%2Cc.txt::\n", github_notice("", "a:b,c.txt", ""));
}

}  // namespace
}  // namespace lexicomp
