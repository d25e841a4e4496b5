#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace lexicomp {

class WorkerPool;

// One quoted string of the file as it stands: its body's bytes from `start`, on `line`.
struct PoPiece {
  int32_t line = 0;
  size_t start = 0;  // offset in the file, just past the opening quote
  size_t size = 0;
};

// A field of an entry, its strings joined and decoded: the bytes of the file where a single
// string needs no decoding, else text the file read keeps.
struct PoField {
  bool present = false;
  int32_t line = 0;  // of its keyword
  std::string_view text;
  uint32_t first_piece = 0;  // of the msgstr's strings in PoFile::pieces
  uint32_t piece_count = 0;
};

struct PoEntry {
  PoField context;      // msgctxt
  PoField id;           // msgid
  PoField str;          // msgstr, or the first msgstr[N] of a plural entry
  bool plural = false;  // it has msgid_plural
  bool fuzzy = false;
  int32_t line = 0;  // its first line, comments included
};

struct PoFault {
  int32_t line = 0;
  int32_t column = 0;  // 0 where the fault is the whole line's
  std::string message;
};

// A PO file read: the header entry (msgid "" without msgctxt, first) apart, the others in file
// order, obsolete ones left out. Reading stops at the first fault of the grammar; a header that
// names another charset than UTF-8 is a fault too. Its texts may be views of the file's bytes,
// which must outlive it.
struct PoFile {
  bool has_header = false;
  PoEntry header;
  std::vector<PoEntry> entries;
  std::vector<PoFault> faults;
  std::vector<PoPiece> pieces;
  std::deque<std::string> decoded;                  // the texts that are no view of the file
  std::vector<std::deque<std::string>> part_texts;  // the same, of the parts read apart
};

PoFile read_po(std::string_view bytes);
// The same file read in parts on `workers`, up to `threads` at once where it is large enough;
// the same entries, pieces and faults as read_po.
PoFile read_po(std::string_view bytes, WorkerPool* workers, int32_t threads);

// Where the byte `offset` of the msgstr `field`'s decoded text came from in `bytes`: its line,
// and its column in characters from 1.
PoFault po_position(std::string_view bytes, const PoFile& file, const PoField& field,
                    size_t offset);

}  // namespace lexicomp
