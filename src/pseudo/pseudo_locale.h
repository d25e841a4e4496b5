#pragma once

#include <string>
#include <string_view>

#include "base/diagnostics.h"
#include "run/master.h"
#include "run/options.h"

namespace lexicomp {

// The pseudo-localised form of a text, for testing a layout before translators start: its
// letters as accented Latin-1 look-alikes (single bytes 0xC0-0xFF), the words of plural and
// gender choices too, commands and their parameters kept, stray code bytes made visible, then
// padded to about 130% of its length and wrapped in '[' and ']'. An empty text stays empty.
std::string pseudo_text(std::string_view text);

// The pseudo pack of `master`: its ids, version and commands, every text and case variant in
// pseudo form, header names "Pseudo" and ISO code "en_XA", encoded as `options` say. Messages
// of the encoding go where `diag` prints them and count there; a fatal one propagates.
std::string pseudo_pack_bytes(const Master& master, const Options& options, Diagnostics& diag);

}  // namespace lexicomp
