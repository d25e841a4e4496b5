#pragma once

#include <cstdint>

namespace lexicomp {

// Control bytes of an encoded string body. A text byte equal to one of them is copied as it
// is: nothing is escaped, the game tells them apart by position.
inline constexpr uint8_t CODE_EXTENDED = 0x85;
inline constexpr uint8_t CODE_GENDER_PICK = 0x87;
inline constexpr uint8_t CODE_ARGUMENT_SWITCH = 0x8C;
inline constexpr uint8_t CODE_PLURAL_CHOICE = 0x8D;
inline constexpr uint8_t CODE_CASE_SELECT = 0x9D;
inline constexpr uint8_t CODE_CASE_TABLE = 0x9E;
inline constexpr uint8_t CODE_SETX = 0x01;
inline constexpr uint8_t CODE_SETXY = 0x02;
// Second byte behind CODE_EXTENDED.
inline constexpr uint8_t EXT_GENDER_CHOICE = 0x0D;

}  // namespace lexicomp
