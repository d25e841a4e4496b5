#include "output/pack_writer.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

#include "base/parallel_thresholds.h"
#include "base/worker_pool.h"
#include "markup/parsed_text.h"
#include "markup/signature.h"
#include "output/codes.h"
#include "output/encoder.h"
#include "output/encoder_state.h"

namespace lexicomp {
namespace {

// A name field: its text, then zeros to the field's size, whatever the field held behind.
template <size_t Size>
void put_name_field(ByteSink& out, const char (&field)[Size]) {
  size_t length = strnlen(field, Size);
  out.put_bytes(field, length);
  out.bytes.append(Size - length, '\0');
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
// take turns, twice for every translated string, so the messages are pointed at them
// (Diagnostics::shown_file) rather than given copies.
struct ShownFile {
  ShownFile(const std::string& master, const std::string& translation)
      : master_file(master), translation_file(translation) {}
  const std::string& master_file;
  const std::string& translation_file;
  int translated = -1;  // whether the translation's file is shown; -1 before the first text
};

// Messages about a text point at the file and line that defined it.
void point_at(Diagnostics& diag, ShownFile& shown, bool translated, int32_t line) {
  if (shown.translated != static_cast<int>(translated)) {
    diag.shown_file = translated ? &shown.translation_file : &shown.master_file;
    shown.translated = translated;
  }
  diag.current_line = line;
}

// Leaves the file of the last text met in current_file, however the encoding ends.
struct SettledFile {
  Diagnostics& diag;
  ~SettledFile() { diag.settle_file(); }
};

const TranslatedString NOT_TRANSLATED;

// Encode one text of a string; when the run keeps going past a fatal problem in it, what the
// text had put in goes again, so that the next text does not inherit a full buffer.
template <typename Text>
void encode_text_of(Encoder& encoder, Text text) {
  int32_t start = encoder.enc.put_length;
  if (!within_text(encoder.diag, text)) encoder.enc.put_length = start;
}

// The body of one used slot into put_buffer; `own` is what the translation gives it.
void encode_entry(const Run& run, Encoder& encoder, const StringEntry& entry,
                  const TranslatedString& own, UntranslatedMode mode, ShownFile& shown) {
  EncoderState& enc = encoder.enc;
  Diagnostics& diag = encoder.diag;
  const LanguageProperties& lang = encoder.lang;
  enc.current_string = entry.name;
  enc.current_string_line = entry.line;
  point_at(diag, shown, false, entry.line);

  if (mode != UNTRANSLATED_NONE && !own.text) {
    if (mode == UNTRANSLATED_WARNING) {
      diag.report_warning("'%s' is untranslated", entry.name);
    } else {
      for (const char* p = TODO_MARK; *p != '\0'; ++p) append_byte(encoder, *p);
    }
  }
  // Parsed by the version pass; parsed here only where its case numbers hang on the language.
  ParsedText master = parsed_or_parse(entry.parsed, entry.master_text, lang, enc.master_scratch);
  consumers_of(diag, lang, master, enc.current_signature);

  // The translated pair and the master pair are never mixed.
  bool translated = own.text || !own.cases.empty();
  const CaseList& cases = translated ? own.cases : entry.master_cases;
  const char* main_text = translated ? own.text : entry.master_text;
  const KeptText* main_parsed = translated ? own.parsed : entry.parsed;
  enc.strict_plural_count = run.master_run || translated;

  if (!cases.empty()) {
    auto count = std::distance(cases.begin(), cases.end());
    if (count > MAX_CASE_VARIANTS) {
      diag.report_fatal("%s: too many case variants, max %d", entry.name, MAX_CASE_VARIANTS);
    }
    append_byte(encoder, CODE_CASE_TABLE);
    append_byte(encoder, static_cast<int>(count));
    for (const CaseVariant& variant : cases) {
      point_at(diag, shown, translated, variant.line);
      encode_text_of(encoder, [&] {
        append_byte(encoder, variant.case_index);
        // The size is known only once the text is encoded: reserve it, fill it in after.
        int32_t size_at = enc.put_length;
        append_byte(encoder, 0);
        append_byte(encoder, 0);
        encode_parsed(encoder, parsed_or_parse(variant.parsed, variant.text, lang, enc.scratch));
        append_byte(encoder, 0);
        int32_t size = enc.put_length - (size_at + 2);
        enc.put_buffer[size_at] = static_cast<uint8_t>(size >> 8);
        enc.put_buffer[size_at + 1] = static_cast<uint8_t>(size);
      });
    }
  }
  if (main_text != nullptr) {
    point_at(diag, shown, translated, translated ? own.line : entry.line);
    // "NAME::" and an untranslated string share the master text's parse.
    encode_text_of(encoder, [&] {
      encode_parsed(encoder, main_text == entry.master_text
                                 ? master
                                 : parsed_or_parse(main_parsed, main_text, lang, enc.scratch));
    });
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

namespace {

// The records of the slots of groups [first, end) into `out`, encoded for `run` (its language
// and messages) from what `own` gives each id.
void encode_groups(Run& run, const TranslatedStrings& own, const uint32_t (&extents)[GROUP_COUNT],
                   uint32_t first, uint32_t end, UntranslatedMode mode, ShownFile& shown,
                   ByteSink& out) {
  const StringTable& table = run.master->table;
  Encoder encoder(run);
  EncoderState& enc = encoder.enc;
  const bool keep_going = run.diag.keep_going;
  uint32_t g = first;
  uint32_t p = 0;
  // Kept going, a fatal problem of a whole string (not of one of its texts) ends that string:
  // the walk goes on behind it. The catch stays out of the walk, which runs once per slot.
  while (g < end) {
    try {
      for (; g < end; ++g, p = 0) {
        for (; p < extents[g]; ++p) {
          uint32_t id = g * GROUP_SIZE + p;
          const StringEntry* entry = table.slots[id];
          if (entry == nullptr) {
            // Sparse ids leave long runs of empty slots, one zero length each: appended at once.
            uint32_t empty = 1;
            while (p + empty < extents[g]) {
              const uint32_t at = id + empty;
              if (table.slots.page(at - at % PAGE_SIZE) == nullptr) {
                // The rest of a page that holds none.
                empty = std::min(empty + (PAGE_SIZE - at % PAGE_SIZE), extents[g] - p);
              } else if (table.slots[at] == nullptr) {
                ++empty;
              } else {
                break;
              }
            }
            out.bytes.append(empty, '\0');
            p += empty - 1;
            continue;
          }
          enc.put_length = 0;
          // A string whose master texts had faults reported is left alone: its pack is not
          // written, and encoding them would report them again.
          if (!run.master->refused(id)) {
            encode_entry(run, encoder, *entry, own.empty() ? NOT_TRANSLATED : own[id], mode, shown);
          }
          write_size_prefix(out, static_cast<uint32_t>(enc.put_length), run.diag);
          out.put_bytes(enc.put_buffer, static_cast<size_t>(enc.put_length));
          enc.put_length = 0;
        }
      }
    } catch (const FatalError&) {
      if (!keep_going) throw;
      enc.put_length = 0;
      ++p;
    }
  }
}

// One run of groups encoded by a helper of the run, with a part of its own, whose messages
// wait until those before them are out.
struct PackPart {
  PackPart(const Run& run, uint32_t first_group, uint32_t end_group)
      : part(make_part(run, messages)),
        first(first_group),
        end(end_group),
        shown{run.master->file, run.translation.file} {
    if (run.diag.recorded != nullptr) part->diag.recorded = &recorded;
  }
  std::string messages;
  std::vector<RecordedMessage> recorded;
  std::unique_ptr<Run> part;
  uint32_t first;
  uint32_t end;
  ShownFile shown;
  ByteSink out;
};

}  // namespace

std::vector<std::string> language_pack_pieces(Run& run, UntranslatedMode mode) {
  uint32_t extents[GROUP_COUNT];
  const StringTable& table = run.master->table;
  for (uint32_t g = 0; g < GROUP_COUNT; ++g) extents[g] = group_extent(table, g);

  // Encoded texts are about as long as the files they came from, and pages reserved but never
  // written take no memory, so this spares the pack the copies of a doubling buffer.
  size_t estimate = PACK_HEADER_SIZE + 1;
  for (uint32_t extent : extents) estimate += extent;
  for (const TextBuffer& buffer : table.text_buffers) estimate += buffer.size();
  for (const TextBuffer& buffer : run.translation.text_buffers) estimate += buffer.size();
  // Messages of a part are printed later, from a copy: none may be copied elsewhere too, nor
  // be held to be put in line order, nor be collected as they come.
  const Diagnostics& diag = run.diag;
  const bool whole =
      diag.message_copy != nullptr || diag.held != nullptr || diag.collected != nullptr;
  const GroupStarts starts =
      whole ? GroupStarts{} : share_groups(table, run.threads, estimate, PACK_BYTES_PER_PART);
  const TranslatedStrings& own = run.translation.strings;

  // The first run of groups is encoded here, behind the header and with the run's own
  // messages; the others by the run's helpers, each into its own piece.
  std::vector<std::unique_ptr<PackPart>> parts;
  for (size_t k = 1; k < starts.size(); ++k) {
    uint32_t end = k + 1 < starts.size() ? starts[k + 1] : GROUP_COUNT;
    parts.push_back(std::make_unique<PackPart>(run, starts[k], end));
  }
  ByteSink out;
  ShownFile shown{run.master->file, run.translation.file};
  const size_t part_estimate = estimate / starts.size();
  auto encode = [&](size_t k) {
    if (k == 0) {
      out.bytes.reserve(starts.size() == 1 ? estimate : part_estimate + PACK_HEADER_SIZE);
      put_pack_header(out, run, extents);
      SettledFile settled{run.diag};
      encode_groups(run, own, extents, 0, starts.size() > 1 ? starts[1] : GROUP_COUNT, mode, shown,
                    out);
      return;
    }
    PackPart& part = *parts[k - 1];
    part.out.bytes.reserve(part_estimate);
    SettledFile settled{part.part->diag};
    encode_groups(*part.part, own, extents, part.first, part.end, mode, part.shown, part.out);
  };
  // One part is encoded here and its failure passes on as thrown, not caught and thrown again.
  std::vector<std::exception_ptr> failures;
  if (starts.size() == 1) {
    encode(0);
  } else {
    failures = run_parts(run.workers, starts.size(), encode);
  }
  // In slot order, as one thread would have met them: each part's messages up to the first
  // failure, then that failure.
  const size_t failed = first_failure(failures);
  std::vector<std::string> pieces;
  pieces.push_back(std::move(out.bytes));
  for (size_t k = 1; k <= failed && k < starts.size(); ++k) {
    PackPart& part = *parts[k - 1];
    Diagnostics& said = part.part->diag;
    run.diag.print_formatted(part.messages);
    if (run.diag.recorded != nullptr) {
      run.diag.recorded->insert(run.diag.recorded->end(), part.recorded.begin(),
                                part.recorded.end());
    }
    run.diag.warning_count += said.warning_count;
    run.diag.error_count += said.error_count;
    run.diag.fatal_count += said.fatal_count;
    if (part.shown.translated != -1) {
      run.diag.current_file = said.current_file;
      run.diag.current_line = said.current_line;
    }
    pieces.push_back(std::move(part.out.bytes));
  }
  rethrow_first_failure(failures);
  pieces.back() += '\0';
  return pieces;
}

std::string language_pack_bytes(Run& run, UntranslatedMode mode) {
  std::vector<std::string> pieces = language_pack_pieces(run, mode);
  std::string bytes = std::move(pieces.front());
  for (size_t i = 1; i < pieces.size(); ++i) bytes += pieces[i];
  return bytes;
}

}  // namespace lexicomp
