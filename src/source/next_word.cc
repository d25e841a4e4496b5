#include "source/next_word.h"

namespace lexicomp {

char* next_word(char*& cursor) {
  char* p = cursor;
  while (*p == ' ' || *p == '\t') ++p;
  if (*p == '\0') return nullptr;

  char* word;
  if (*p == '"') {
    word = ++p;
    while (*p != '\0' && *p != '"') ++p;
  } else {
    word = p;
    while (*p != '\0' && *p != ' ' && *p != '\t') ++p;
  }
  // The closing quote or separator becomes the word's end; at the text's end there is none.
  if (*p != '\0') *p++ = '\0';
  cursor = p;
  return word;
}

}  // namespace lexicomp
