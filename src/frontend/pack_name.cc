/*
 * Finds the last dot and swaps the ending only if the text from there on is exactly ".txt".
 */
#include "frontend/pack_name.h"

namespace lexicomp {

std::string derive_pack_name(const std::string& translation_file) {
  size_t dot = translation_file.rfind('.');
  if (dot != std::string::npos && translation_file.compare(dot, std::string::npos, ".txt") == 0) {
    return translation_file.substr(0, dot) + ".lng";
  }
  return translation_file + ".lng";
}

}  // namespace lexicomp
