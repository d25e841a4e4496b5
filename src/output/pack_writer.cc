#include "output/pack_writer.h"

#include <cstring>
#include <iterator>
#include <utility>

#include "markup/parsed_text.h"
#include "markup/signature.h"
#include "output/codes.h"
#include "output/encoder.h"
#include "output/output_file.h"

namespace lexicomp {
namespace {

// A name field: its text, then zeros to the field's size, whatever the field held behind.
template <size_t Size>
void put_name_field(ByteSink& out, const char (&field)[Size]) {
  size_t length = strnlen(field, Size);
  out.put_bytes(field, length);
  for (size_t i = length; i < Size; ++i) out.put_u8(0);
}

void put_pack_header(ByteSink& out, const Run& run, const uint32_t (&extents)[GROUP_COUNT]) {
  out.put_u32_le(PACK_IDENT);
  out.put_u32_le(run.master->version_hash);
  put_name_field(out, run.lang.lang_name);
  put_name_field(out, run.lang.own_name);
  put_name_field(out, run.lang.iso_code);
  for (uint32_t extent : extents) out.put_u16_le(extent);
  out.put_u8(run.lang.plural_form);
  for (int i = 0; i < 3; ++i) out.put_u8(0);  // reserved
}

// The file names messages show while the pack is built: the master's and the translation's
// take turns in current_file, swapped rather than copied, twice for every translated string.
struct ShownFile {
  std::string other;    // the name not in current_file
  int translated = -1;  // whether current_file is the translation's; -1 before the first text
};

// Messages about a text point at the file and line that defined it.
void point_at(Run& run, ShownFile& shown, bool translated, int32_t line) {
  if (shown.translated != static_cast<int>(translated)) {
    if (shown.translated == -1) {
      run.diag.current_file = translated ? run.translation.file : run.master->file;
      shown.other = translated ? run.master->file : run.translation.file;
    } else {
      std::swap(run.diag.current_file, shown.other);
    }
    shown.translated = translated;
  }
  run.diag.current_line = line;
}

const TranslatedString NOT_TRANSLATED;

// The body of one used slot into put_buffer; `own` is what the translation gives it.
void encode_entry(Run& run, const StringEntry& entry, const TranslatedString& own,
                  UntranslatedMode mode, ShownFile& shown) {
  EncoderState& enc = run.enc;
  enc.current_string = entry.name;
  enc.current_string_line = entry.line;
  point_at(run, shown, false, entry.line);

  if (mode != UNTRANSLATED_NONE && !own.text) {
    if (mode == UNTRANSLATED_WARNING) {
      run.diag.report_warning("'%s' is untranslated", entry.name);
    } else {
      for (const char* p = TODO_MARK; *p != '\0'; ++p) append_byte(run, *p);
    }
  }
  // Parsed by the version pass; parsed here only where its case numbers hang on the language.
  ParsedText master =
      parsed_or_parse(entry.parsed, entry.master_text, run.lang, enc.master_scratch);
  consumers_of(run.diag, run.lang, master, enc.current_signature);

  // The translated pair and the master pair are never mixed.
  bool translated = own.text || !own.cases.empty();
  const CaseList& cases = translated ? own.cases : entry.master_cases;
  const char* main_text = translated ? own.text : entry.master_text;
  const KeptText* main_parsed = translated ? own.parsed : entry.parsed;
  enc.strict_plural_count = run.master_run || translated;

  if (!cases.empty()) {
    auto count = std::distance(cases.begin(), cases.end());
    if (count > MAX_CASE_VARIANTS) {
      run.diag.report_fatal("%s: too many case variants, max %d", entry.name, MAX_CASE_VARIANTS);
    }
    append_byte(run, CODE_CASE_TABLE);
    append_byte(run, static_cast<int>(count));
    for (const CaseVariant& variant : cases) {
      point_at(run, shown, translated, variant.line);
      append_byte(run, variant.case_index);
      // The size is known only once the text is encoded: reserve it, fill it in after.
      int32_t size_at = enc.put_length;
      append_byte(run, 0);
      append_byte(run, 0);
      encode_parsed(run, parsed_or_parse(variant.parsed, variant.text, run.lang, enc.scratch));
      append_byte(run, 0);
      int32_t size = enc.put_length - (size_at + 2);
      enc.put_buffer[size_at] = static_cast<uint8_t>(size >> 8);
      enc.put_buffer[size_at + 1] = static_cast<uint8_t>(size);
    }
  }
  if (main_text != nullptr) {
    point_at(run, shown, translated, translated ? own.line : entry.line);
    // "NAME::" and an untranslated string share the master text's parse.
    encode_parsed(run, main_text == entry.master_text
                           ? master
                           : parsed_or_parse(main_parsed, main_text, run.lang, enc.scratch));
  }
}

}  // namespace

void write_size_prefix(ByteSink& out, uint32_t size, Diagnostics& diag) {
  if (size < 0xC0) {
    out.put_u8(size);
  } else if (size < 0x4000) {
    out.put_u8(0xC0 + (size >> 8));
    out.put_u8(size & 0xFF);
  } else {
    diag.report_fatal("string too long");
  }
}

std::string language_pack_bytes(Run& run, UntranslatedMode mode) {
  uint32_t extents[GROUP_COUNT];
  const StringTable& table = run.master->table;
  for (uint32_t g = 0; g < GROUP_COUNT; ++g) extents[g] = group_extent(table, g);

  ByteSink out;
  // Encoded texts are about as long as the files they came from, and pages reserved but never
  // written take no memory, so this spares the pack the copies of a doubling buffer.
  size_t estimate = PACK_HEADER_SIZE + 1;
  for (uint32_t extent : extents) estimate += extent;
  for (const TextBuffer& buffer : table.text_buffers) estimate += buffer.size();
  for (const TextBuffer& buffer : run.translation.text_buffers) estimate += buffer.size();
  out.bytes.reserve(estimate);
  put_pack_header(out, run, extents);
  EncoderState& enc = run.enc;
  ShownFile shown;
  for (uint32_t g = 0; g < GROUP_COUNT; ++g) {
    for (uint32_t p = 0; p < extents[g]; ++p) {
      uint32_t id = g * GROUP_SIZE + p;
      const StringEntry* entry = table.slots[id];
      enc.put_length = 0;
      if (entry != nullptr) {
        const std::vector<TranslatedString>& own = run.translation.strings;
        encode_entry(run, *entry, own.empty() ? NOT_TRANSLATED : own[id], mode, shown);
      }
      write_size_prefix(out, static_cast<uint32_t>(enc.put_length), run.diag);
      out.put_bytes(enc.put_buffer, static_cast<size_t>(enc.put_length));
      enc.put_length = 0;
    }
  }
  out.put_u8(0);
  return std::move(out.bytes);
}

void write_language_pack(Run& run, const std::string& path, UntranslatedMode mode) {
  replace_file(run.diag, path, language_pack_bytes(run, mode));
}

}  // namespace lexicomp
