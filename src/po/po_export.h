#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/file_bytes.h"
#include "run/master.h"
#include "run/options.h"
#include "run/run.h"
#include "stale/stale_strings.h"

namespace lexicomp {

// What every PO file writes the same of a master string, as it writes it.
struct PoMasterTexts {
  std::string_view comments;   // the comment lines directly above it, as "#." lines
  std::string_view reference;  // its "#:" line
  std::string_view context;    // the msgctxt field of its name
  std::string_view id;         // the msgid field of its text
};

// What every PO file of a master shares, built once and then only read: its strings in the
// order of their lines, and their texts of `PoMasterTexts`.
struct PoMasterView {
  std::vector<const StringEntry*> order;
  std::vector<PoMasterTexts> texts;  // by place in `order`
  std::vector<std::string> storage;  // the template in parts, of which `texts` are views
};

// The master file as the view reads it, which the master's reading cuts up: its bytes and
// where each of its lines starts.
struct PoMasterSource {
  FileBytes bytes;
  std::vector<size_t> line_starts;
};

// The master file at `path`, read for the view. Read beside the master's run, it costs the
// export no time of its own (at 60,000 strings, 8 ms of a 160 ms --all --export-po).
PoMasterSource read_po_master_source(const std::string& path);

// The view of the master `run` has read, built on its threads from `source`, the master file
// as it was read.
PoMasterView po_master_view(const Run& run, const PoMasterSource& source);

// The template: every master string with an empty msgstr, in pieces, which are the view's.
const std::vector<std::string>& po_template_text(const PoMasterView& view);

// The PO file of the translation `run` has read (its rejected lines kept), with the stale
// strings `stale` found (none without --stale), in pieces built on the run's threads.
std::vector<std::string> po_translation_text(const Run& run, const PoMasterView& view,
                                             const std::vector<StaleString>& stale);

// Where --export-po writes the template and the PO file of translation `file`: PATH itself, or
// with --all PATH/english.pot and PATH/<stem>.po.
std::string po_template_path(const Options& options);
std::string po_translation_path(const Options& options, const std::string& file);

}  // namespace lexicomp
