#pragma once

namespace lexicomp {

// Cut the next blank- or tab-separated word, or a double-quoted word (which may hold blanks
// and be empty; no escapes), out of the writable text at `cursor`. The end of the word is
// overwritten with a zero byte and the cursor moves behind it. Returns nullptr, with the
// cursor unchanged, when only blanks and tabs are left.
char* next_word(char*& cursor);

}  // namespace lexicomp
