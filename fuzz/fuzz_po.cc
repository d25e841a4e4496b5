// Arbitrary bytes as a PO file for the reader; every msgstr it takes is located back in the
// bytes at every offset, and what it read is written out and read again to the same fields.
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
    for (size_t offset = 0; offset <= entry.str.text.size(); ++offset) {
      lexicomp::PoFault place = lexicomp::po_position(bytes, file, entry.str, offset);
      if (place.line < 1) std::abort();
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
