#pragma once

#include <cstddef>
#include <string_view>

namespace lexicomp {

struct CodePoint {
  char32_t value = 0;
  size_t length = 0;  // bytes of the sequence, 1-4; 0 when they form none
};

// The code point whose well-formed UTF-8 sequence starts `bytes`. Length 0 for a stray
// continuation byte, C0, C1, F5-FF, a sequence cut short by the end or by a byte that does not
// continue it, an overlong form, a surrogate, a code point past U+10FFFF, or no bytes at all.
// Inline, so that a caller after the length alone does not pay for the value: the lint runs it
// over every character of a UTF-8 file.
inline CodePoint decode_utf8(std::string_view bytes) {
  if (bytes.empty()) return {};
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const unsigned char lead = p[0];
  if (lead < 0x80) return {lead, 1};
  // The second byte's range is narrowed after the leads whose full continuation range would
  // let in an overlong form (E0, F0), a surrogate (ED) or a code point above U+10FFFF (F4);
  // C0, C1 and F5-FF start only such forms.
  size_t length = 0;
  char32_t value = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead < 0xC2) {
    return {};
  } else if (lead < 0xE0) {
    length = 2;
    value = lead & 0x1F;
  } else if (lead < 0xF0) {
    length = 3;
    value = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead < 0xF5) {
    length = 4;
    value = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return {};
  }
  if (bytes.size() < length || p[1] < low || p[1] > high) return {};
  value = value << 6 | (p[1] & 0x3F);
  for (size_t k = 2; k < length; ++k) {
    if ((p[k] & 0xC0) != 0x80) return {};
    value = value << 6 | (p[k] & 0x3F);
  }
  return {value, length};
}

// Whether every byte of `bytes` belongs to a well-formed sequence.
inline bool is_valid_utf8(std::string_view bytes) {
  for (size_t at = 0; at < bytes.size();) {
    const size_t length = decode_utf8(bytes.substr(at)).length;
    if (length == 0) return false;
    at += length;
  }
  return true;
}

}  // namespace lexicomp
