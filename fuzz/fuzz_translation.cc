// Arbitrary bytes as a translation of a fixed, valid master file; or, when the first byte asks
// for it, both files from the input, split at the first 0x01 byte. The first byte also says
// whether the run keeps going past fatal problems.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "support.h"

namespace {

constexpr std::string_view MASTER =
    "##name English\n##plural 0\n##case title\n"
    "STR_A:Plain\nSTR_B:{BLUE}Cost: {CURRENCY}\nSTR_C:{NUM} {P item items}\n"
    "STR_C.title:{NUM} {P Item Items}\nSTR_D:{STRING2} and {1:COMMA} {0:STRING}\n"
    "##id 0x800\nSTR_E:{SETX 10}{SETXY 1 2}{}{{}{NBSP}\nSTR_F:{STRING.title} {G a b}\n";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  auto mode = static_cast<lexicomp::UntranslatedMode>(data[0] % 3);
  std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  const bool keep_going = (data[0] & 8) != 0;
  if ((data[0] & 4) != 0) {
    size_t split = rest.find('\x01');
    if (split == std::string_view::npos) return 0;
    lexicomp::fuzzing::translation_run(rest.substr(0, split), rest.substr(split + 1), mode,
                                       keep_going);
    return 0;
  }
  // The fixed master is read once, and shared as --all shares it.
  static const lexicomp::Master* const shared[2] = {lexicomp::fuzzing::shared_master(MASTER, false),
                                                    lexicomp::fuzzing::shared_master(MASTER, true)};
  if (shared[keep_going] == nullptr) __builtin_trap();
  lexicomp::fuzzing::translation_run(*shared[keep_going], rest, mode, keep_going);
  return 0;
}
