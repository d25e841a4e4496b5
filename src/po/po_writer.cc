#include "po/po_writer.h"

#include "po/po_string.h"

namespace lexicomp {

void append_po_header(std::string& out, const PoHeader& header) {
  out += "msgid \"\"\nmsgstr \"\"\n";
  for (const auto& [field, value] : header) {
    out += '"';
    append_po_escaped(out, field + ": " + value + "\n");
    out += "\"\n";
  }
}

void append_po_entry(std::string& out, const PoOutEntry& entry) {
  out += '\n';
  for (const std::string& note : entry.notes) {
    out += "#.";
    if (!note.empty()) {
      out += ' ';
      out += note;
    }
    out += '\n';
  }
  if (!entry.reference.empty()) {
    out += "#: ";
    out += entry.reference;
    out += '\n';
  }
  if (entry.fuzzy) out += "#, fuzzy\n";
  if (entry.has_previous) {
    std::string previous;
    append_po_field(previous, "msgid", entry.previous);
    // Every line of the previous field is a comment.
    size_t start = 0;
    while (start < previous.size()) {
      size_t end = previous.find('\n', start);
      out += "#| ";
      out.append(previous, start, end + 1 - start);
      start = end + 1;
    }
  }
  append_po_field(out, "msgctxt", entry.context);
  append_po_field(out, "msgid", entry.id);
  append_po_field(out, "msgstr", entry.str);
}

std::string po_file_text(const PoHeader& header, const std::vector<PoOutEntry>& entries) {
  std::string out;
  append_po_header(out, header);
  for (const PoOutEntry& entry : entries) append_po_entry(out, entry);
  return out;
}

}  // namespace lexicomp
