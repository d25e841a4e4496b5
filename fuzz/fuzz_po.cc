// Arbitrary bytes as a PO file for the reader; every msgstr it takes is located back in the
// bytes, its positions in order; what it read is written out and read again to the same fields.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "po/po_reader.h"
#include "po/po_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  lexicomp::PoFile file = lexicomp::read_po(bytes);
  if (!file.faults.empty()) return 0;
  std::vector<lexicomp::PoOutEntry> out;
  for (const lexicomp::PoEntry& entry : file.entries) {
    // Each position is found by a walk from the field's start, so every offset of a long text
    // would cost its square: short texts are walked at every offset, long ones at 8.
    const size_t length = entry.str.text.size();
    const size_t step = length < 16 ? 1 : length / 8;
    const int32_t first_line =
        entry.str.piece_count == 0 ? entry.str.line : file.pieces[entry.str.first_piece].line;
    int32_t last_line = first_line;
    for (size_t offset = 0; offset <= length;
         offset = offset == length ? length + 1 : std::min(offset + step, length)) {
      lexicomp::PoFault place = lexicomp::po_position(bytes, file, entry.str, offset);
      // A later byte never comes from an earlier line, nor from outside the field's strings.
      if (place.line < first_line || place.line < last_line) std::abort();
      last_line = place.line;
    }
    if (entry.plural) continue;
    lexicomp::PoOutEntry& written = out.emplace_back();
    written.context = entry.context.text;
    written.id = entry.id.text;
    written.str = entry.str.text;
    written.fuzzy = entry.fuzzy;
  }
  std::string text = lexicomp::po_file_text({{"Content-Type", "text/plain; charset=UTF-8"}}, out);
  lexicomp::PoFile again = lexicomp::read_po(text);
  if (!again.faults.empty() || again.entries.size() != out.size()) std::abort();
  for (size_t i = 0; i < out.size(); ++i) {
    const lexicomp::PoEntry& entry = again.entries[i];
    if (entry.context.text != out[i].context || entry.id.text != out[i].id ||
        entry.str.text != out[i].str || entry.fuzzy != out[i].fuzzy) {
      std::abort();
    }
  }
  return 0;
}
