#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "run/master.h"
#include "run/options.h"
#include "run/run.h"
#include "stale/stale_strings.h"

namespace lexicomp {

// What every PO file of a master shares, built once and then only read: its strings in the
// order of their lines, and the comment lines directly above each.
struct PoMasterView {
  std::vector<const StringEntry*> order;
  std::vector<std::string> comments;  // by master line: the lines without their marks, UTF-8,
                                      // each ending in a line end
};

// `master_bytes` is the master file as it was read.
PoMasterView po_master_view(const Master& master, std::string_view master_bytes);

// The template: every master string with an empty msgstr.
std::string po_template_text(const Master& master, const PoMasterView& view);

// The PO file of the translation `run` has read (its rejected lines kept), with the stale
// strings `stale` found (none without --stale).
std::string po_translation_text(const Run& run, const PoMasterView& view,
                                const std::vector<StaleString>& stale);

// Where --export-po writes the template and the PO file of translation `file`: PATH itself, or
// with --all PATH/english.pot and PATH/<stem>.po.
std::string po_template_path(const Options& options);
std::string po_translation_path(const Options& options, const std::string& file);

}  // namespace lexicomp
