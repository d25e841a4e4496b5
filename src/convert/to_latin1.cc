/*
 * Converts one UTF-8 language file to the game's character set in memory and puts the result in
 * the file's place. Every check that can stop the conversion comes before the write, so a refused
 * file stays untouched. Problems go to one Diagnostics object, whose counts decide the exit
 * status.
 */
#include "convert/to_latin1.h"

#include <string>
#include <string_view>

#include "base/file_bytes.h"
#include "base/game_charset.h"
#include "base/in_place_file.h"
#include "base/output_file.h"

namespace lexicomp {
namespace {

constexpr std::string_view BYTE_ORDER_MARK = "\xEF\xBB\xBF";

void convert_file(Diagnostics& diag, const std::string& file, bool check) {
  FileBytes in = read_file_bytes(file);
  if (!in.read) diag.report_fatal("Cannot open file");
  std::string_view bytes(in.buffer.c_str(), in.buffer.size());
  const bool mark = bytes.starts_with(BYTE_ORDER_MARK);
  // With the mark dropped, columns and the comparison below concern the text alone; an ASCII file
  // that had a mark is still rewritten, without it.
  if (mark) bytes.remove_prefix(BYTE_ORDER_MARK.size());

  GameTextFromUtf8 text = game_text_from_utf8(bytes);
  if (!text.utf8) {
    ScopedLocation at(diag, file, text.stray_line);
    diag.report_warning(
        "column %d: byte 0x%02X is not part of a UTF-8 sequence: the file is in an 8-bit "
        "character set already, so nothing was converted",
        static_cast<int>(text.stray_column), text.stray_byte);
    return;
  }
  for (const ForeignCharacter& c : text.foreign) {
    if (!c.stand_in.empty()) continue;
    ScopedLocation at(diag, file, c.line);
    diag.report_error("column %d: %s is not in the game's character set and has no stand-in",
                      static_cast<int>(c.column), describe_character(c.code_point).c_str());
  }
  if (text.without_stand_in != 0) {
    diag.report_error(
        "not converted: %d %s no place in the game's character set; nothing was written",
        static_cast<int>(text.without_stand_in),
        text.without_stand_in == 1 ? "character has" : "characters have");
    return;
  }
  // Pure ASCII reads the same in both sets: the file is left as it is.
  if (!mark && text.bytes == bytes) return;
  if (check) return;
  const std::string target = in_place_target(file);
  // Read before the replacement, so that the mode put back is the old file's.
  const int mode = file_mode(target);
  replace_file(diag, target, text.bytes);
  restore_mode(target, mode);
}

}  // namespace

int convert_to_latin1(const Options& options) {
  const std::string& file = options.translation_file;
  // The characters the messages name are the file's own, in UTF-8.
  Diagnostics diag = utf8_action_diagnostics(options, file);
  bool survived = survive_fatal(diag, [&] { convert_file(diag, file, options.check); });
  if (!survived || diag.error_count != 0) return 1;
  // A file that is 8-bit already only warns, so it gives 0 unless warnings are to fail.
  return options.fail_on_warning && diag.warning_count != 0 ? 1 : 0;
}

}  // namespace lexicomp
