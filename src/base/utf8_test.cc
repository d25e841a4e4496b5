#include "base/utf8.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/hex.h"

namespace lexicomp {
namespace {

TEST(DecodeUtf8, WellFormedSequencesAndTheirBoundaries) {
  const struct {
    std::string bytes;
    char32_t value;
    size_t length;
  } cases[] = {
      {std::string(1, '\0'), 0, 1},
      {"A", 0x41, 1},
      {"\x7F", 0x7F, 1},
      {"\xC2\x80", 0x80, 2},
      {"\xC3\xA9", 0xE9, 2},
      {"\xDF\xBF", 0x7FF, 2},
      {"\xE0\xA0\x80", 0x800, 3},
      {"\xE2\x82\xAC", 0x20AC, 3},
      {"\xED\x9F\xBF", 0xD7FF, 3},  // just below the surrogates
      {"\xEE\x80\x80", 0xE000, 3},  // just above them
      {"\xEF\xBF\xBF", 0xFFFF, 3},
      {"\xF0\x90\x80\x80", 0x10000, 4},
      {"\xF0\x9F\x98\x80", 0x1F600, 4},
      {"\xF4\x8F\xBF\xBF", 0x10FFFF, 4},
      // Only the first sequence is read, whatever follows it.
      {"\xC3\xA9\xFF", 0xE9, 2},
      {"a\xC3\xA9", 0x61, 1},
      {"\xE2\x82\xAC\x80", 0x20AC, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(hex(c.bytes));
    CodePoint decoded = decode_utf8(c.bytes);
    EXPECT_EQ(c.length, decoded.length);
    EXPECT_EQ(static_cast<uint32_t>(c.value), static_cast<uint32_t>(decoded.value));
  }
}

TEST(DecodeUtf8, IllFormedSequencesHaveLengthZero) {
  const char* cases[] = {
      "",
      // Stray continuation bytes.
      "\x80",
      "\xBF",
      "\x80\x80",
      // Leads that start only overlong forms, and bytes that never occur.
      "\xC0\x80",
      "\xC0\xAF",
      "\xC1\xBF",
      "\xF5\x80\x80\x80",
      "\xF7\xBF\xBF\xBF",
      "\xF8\x88\x80\x80\x80",
      "\xFE",
      "\xFF",
      // Overlong forms of U+07FF and U+FFFF.
      "\xE0\x9F\xBF",
      "\xF0\x8F\xBF\xBF",
      // Surrogates, the first and the last.
      "\xED\xA0\x80",
      "\xED\xBF\xBF",
      // Past U+10FFFF.
      "\xF4\x90\x80\x80",
      "\xF4\xBF\xBF\xBF",
      // Cut short by the end.
      "\xC3",
      "\xE2\x82",
      "\xE2",
      "\xF0\x9F\x98",
      "\xF0\x9F",
      "\xF0",
      // Cut short by a byte that does not continue the sequence.
      "\xC3"
      "A",
      "\xC3\xC3\xA9",
      "\xE2\x82"
      "A",
      "\xE2\x28\xAC",
      "\xF0\x9F\x98"
      "A",
      "\xF0\x9F\xC0\x80",
      "\xE2\x82\xFF",
  };
  for (const char* bytes : cases) {
    SCOPED_TRACE(hex(bytes, std::char_traits<char>::length(bytes)));
    EXPECT_EQ(0u, decode_utf8(bytes).length);
  }
  // A zero byte is a byte like any other: it ends a sequence, not the input.
  EXPECT_EQ(0u, decode_utf8(std::string("\xC3\0", 2)).length);
}

// Decodes from the bit patterns and then rules out by the code point's value, the other way
// round from the byte ranges that decode_utf8 checks.
CodePoint reference_decode(const std::string& bytes) {
  if (bytes.empty()) return {};
  unsigned char lead = static_cast<unsigned char>(bytes[0]);
  size_t length = lead < 0x80       ? 1
                  : lead >> 5 == 6  ? 2
                  : lead >> 4 == 14 ? 3
                  : lead >> 3 == 30 ? 4
                                    : 0;
  if (length == 0 || bytes.size() < length) return {};
  char32_t value = length == 1 ? lead : lead & (0x7F >> length);
  for (size_t k = 1; k < length; ++k) {
    unsigned char next = static_cast<unsigned char>(bytes[k]);
    if (next >> 6 != 2) return {};
    value = value << 6 | (next & 0x3F);
  }
  const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
  if (value < least[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
    return {};
  }
  return {value, length};
}

TEST(DecodeUtf8, AgreesWithDecodingByValueForEveryLeadAndSecondByte) {
  // After the first two bytes only whether a byte continues matters; these are the edges.
  const unsigned char tails[] = {0x00, 0x41, 0x7F, 0x80, 0x9F, 0xA0, 0xBF, 0xC0, 0xFF};
  size_t well_formed = 0;
  for (int lead = 0; lead < 256; ++lead) {
    for (int second = 0; second < 256; ++second) {
      for (unsigned char third : tails) {
        for (unsigned char fourth : tails) {
          std::string bytes{static_cast<char>(lead), static_cast<char>(second),
                            static_cast<char>(third), static_cast<char>(fourth)};
          // Every prefix too, so a sequence is also seen cut short by the end.
          for (size_t size = 1; size <= bytes.size(); ++size) {
            std::string prefix = bytes.substr(0, size);
            CodePoint expected = reference_decode(prefix);
            CodePoint decoded = decode_utf8(prefix);
            if (decoded.length != expected.length ||
                (expected.length != 0 && decoded.value != expected.value)) {
              ADD_FAILURE() << hex(prefix) << ": length " << decoded.length << ", expected "
                            << expected.length;
              return;
            }
            if (size == bytes.size() && decoded.length > 1) ++well_formed;
          }
        }
      }
    }
  }
  // Whole multi-byte forms met: 30 two-byte leads by 64 seconds by 81 tails, 960 three-byte
  // lead and second pairs by 4 continuing thirds by 9 fourths, 256 four-byte pairs by 4 by 4.
  // A reference that ruled everything out would agree with a decoder that did the same.
  EXPECT_EQ(30u * 64 * 81 + 960 * 4 * 9 + 256 * 4 * 4, well_formed);
}

}  // namespace
}  // namespace lexicomp
