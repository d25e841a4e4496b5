#pragma once

namespace lexicomp {

// How the pack writer treats strings that a translation leaves untranslated.
enum UntranslatedMode : int {
  UNTRANSLATED_NONE = 0,
  UNTRANSLATED_TODO = 1,     // "-t": mark them with "<TODO> "
  UNTRANSLATED_WARNING = 2,  // "-w": warn about each
};

}  // namespace lexicomp
