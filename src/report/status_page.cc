#include "report/status_page.h"

#include <array>
#include <cstdio>
#include <string_view>

#include "base/count_of.h"
#include "base/game_charset.h"
#include "report/result_record.h"

namespace lexicomp {
namespace {

// Short class names and omitted end tags keep the page small: a page of 60 languages can
// list hundreds of thousands of missing strings.
constexpr std::string_view STYLE =
    "body{font:15px/1.45 system-ui,\"Segoe UI\",Roboto,\"DejaVu Sans\",sans-serif;"
    "color:#1f2328;background:#fff;margin:0 auto;max-width:76rem;padding:1.5rem 2rem}\n"
    "h1{font-size:1.55rem;margin:0}\n"
    "h2{font-size:1.15rem;margin:2rem 0 .5rem}\n"
    "h3{font-size:1rem;margin:1rem 0 .3rem}\n"
    ".sub{color:#59636e;margin:.2rem 0 1.2rem}\n"
    "table{border-collapse:collapse}\n"
    "th{text-align:left;font-weight:600;color:#59636e;font-size:.85rem;"
    "border-bottom:2px solid #d1d9e0}\n"
    ".s{width:100%}\n"
    ".s td,.s th{padding:.5rem .6rem;border-bottom:1px solid #e3e8ed;vertical-align:middle}\n"
    ".s tr:hover td{background:#f6f8fa}\n"
    ".s a{color:#0969da;text-decoration:none;font-family:ui-monospace,\"DejaVu Sans "
    "Mono\",monospace;font-size:.9rem}\n"
    ".n{text-align:right;font-variant-numeric:tabular-nums;white-space:nowrap}\n"
    ".pc{font-weight:700;font-size:1.05rem}\n"
    ".on{color:#59636e;font-size:.85rem}\n"
    ".bar{display:flex;width:100%;min-width:12rem;height:1.1rem;border-radius:4px;"
    "overflow:hidden;background:#eaeef2;box-shadow:inset 0 0 0 1px rgba(0,0,0,.06)}\n"
    ".bar i{display:block;min-width:3px}\n"
    ".T{background:#2da44e}\n"
    ".R{background:#cf222e repeating-linear-gradient(135deg,transparent 0 3px,"
    "rgba(255,255,255,.35) 3px 6px)}\n"
    ".M{background:#c4ccd4}\n"
    ".b{width:30%}\n"
    "th i{display:inline-block;width:.6rem;height:.6rem;border-radius:50%;margin-right:.3rem}\n"
    ".lg{display:flex;gap:1.4rem;color:#59636e;font-size:.85rem;margin:0 0 .6rem}\n"
    ".lg i{display:inline-block;width:.9rem;height:.9rem;border-radius:2px;"
    "vertical-align:-.15rem;margin-right:.35rem}\n"
    ".st{display:inline-block;padding:.05rem .55rem;border-radius:1rem;font-size:.8rem;"
    "font-weight:600}\n"
    ".written{background:#dafbe1;color:#116329}\n"
    ".check{background:#ddf4ff;color:#0550ae}\n"
    ".skipped{background:#fff8c5;color:#7d4e00}\n"
    ".failed,.fatal{background:#ffebe9;color:#a40e26}\n"
    "details{border:1px solid #d1d9e0;border-radius:6px;margin:.5rem 0;padding:0 1rem}\n"
    "details[open]{padding-bottom:.8rem}\n"
    // A link's target is inside the section, so that following it opens it; its margin keeps
    // the section's summary in view above it.
    "details>div{scroll-margin-top:2.8rem}\n"
    "summary{cursor:pointer;padding:.55rem 0}\n"
    "summary b{font-family:ui-monospace,\"DejaVu Sans Mono\",monospace;font-size:.9rem}\n"
    ".c{color:#59636e;margin-left:.6rem}\n"
    ".note{color:#59636e;margin:.3rem 0}\n"
    ".l td{padding:.2rem 1.2rem .2rem 0;vertical-align:top;border-bottom:1px solid #eef1f4}\n"
    ".l th{padding:.2rem 1.2rem .2rem 0}\n"
    ".l td:first-child{font-family:ui-monospace,\"DejaVu Sans Mono\",monospace;"
    "font-size:.85rem;white-space:nowrap}\n"
    ".l td.t{white-space:pre-wrap;word-break:break-word}\n"
    ".m{font:.85rem/1.5 ui-monospace,\"DejaVu Sans Mono\",monospace;white-space:pre-wrap;"
    "overflow-wrap:anywhere;text-indent:8ch hanging each-line;background:#f6f8fa;"
    "border:1px solid #e3e8ed;border-radius:6px;padding:.5rem .8rem;max-height:60vh;"
    "overflow:auto}\n"
    ".m pre{font:inherit;margin:0;white-space:inherit;content-visibility:auto;"
    "contain-intrinsic-size:auto 5200px}\n"
    ".m b{display:block;position:sticky;top:-.5rem;background:#f6f8fa;color:#59636e;"
    "font-weight:600}\n"
    ".x{font-family:ui-monospace,monospace;font-size:.8em;color:#a40e26;background:#ffebe9;"
    "border-radius:2px;padding:0 1px}\n";

// Only a run with --stale has stale strings; without it the page stays as it was.
constexpr std::string_view STALE_STYLE =
    ".S{background:#2da44e repeating-linear-gradient(135deg,transparent 0 3px,"
    "rgba(255,255,255,.55) 3px 6px)}\n";

void append_hex_byte(std::string& out, unsigned char byte) {
  const char* digits = "0123456789ABCDEF";
  out += digits[byte >> 4];
  out += digits[byte & 0xF];
}

// Which bytes stand for themselves on the page: printable ASCII that is not markup. A table,
// as every byte of a page that may hold millions of texts is looked up.
constexpr std::array<bool, 256> PLAIN = [] {
  std::array<bool, 256> plain{};
  for (int byte = 0x20; byte < 0x7F; ++byte) plain[byte] = true;
  for (char markup : {'&', '<', '>', '"'}) plain[static_cast<unsigned char>(markup)] = false;
  return plain;
}();

// The game's control codes have no glyph, and a page must not carry them raw, so each shows
// as a marked "\xNN"; the span's class tells it from a text that spells the same four bytes.
void append_special(std::string& out, unsigned char byte) {
  switch (byte) {
    case '&':
      out += "&amp;";
      return;
    case '<':
      out += "&lt;";
      return;
    case '>':
      out += "&gt;";
      return;
    case '"':
      out += "&quot;";
      return;
    default:
      break;
  }
  if (is_game_code(byte)) {
    out += "<span class=x>\\x";
    append_hex_byte(out, byte);
    out += "</span>";
  } else {
    out += game_character(byte);
  }
}

// Runs of plain bytes go in whole: a large page is mostly such runs.
void append_latin1(std::string& out, std::string_view bytes) {
  for (size_t start = 0; start < bytes.size();) {
    size_t end = start;
    while (end < bytes.size() && PLAIN[static_cast<unsigned char>(bytes[end])]) ++end;
    out.append(bytes, start, end - start);
    if (end == bytes.size()) break;
    append_special(out, static_cast<unsigned char>(bytes[end]));
    start = end + 1;
  }
}

// File names are the system's, not the game's: shown as UTF-8 when they are, else byte by
// byte as Latin-1 like everything else.
void append_path(std::string& out, std::string_view path) {
  if (!is_printable_utf8(path)) {
    append_latin1(out, path);
    return;
  }
  for (char ch : path) {
    unsigned char byte = static_cast<unsigned char>(ch);
    if (byte >= 0x80 || PLAIN[byte]) {
      out += ch;
    } else {
      append_special(out, byte);  // only markup is left: control characters went the other way
    }
  }
}

const char* state_meaning(RecordState state, bool kept_going) {
  switch (state) {
    case RecordState::WRITTEN:
      return "its pack was written";
    case RecordState::CHECK:
      return "read and checked, nothing written";
    case RecordState::SKIPPED:
      return "below --skip-below, not compiled";
    case RecordState::FAILED:
      return "errors or below --min-complete, no pack written";
    case RecordState::FATAL:
      if (kept_going) return "fatal problems, each of which ended only its text; nothing written";
      return "ended by a fatal problem; counts are of the lines read before it";
  }
  return "";
}

// Flex weights are the counts themselves, so the parts add up to the whole bar exactly with
// no rounding; a part that is not empty keeps a sliver so that it never disappears.
// Stale strings are a part of the translated ones, shown beside the rest of them.
void append_bar(std::string& out, const ResultRecord& r) {
  out += "<div class=bar title=\"";
  out += std::to_string(r.translated) + " translated, ";
  if (r.stale >= 0) out += std::to_string(r.stale) + " of them stale, ";
  out += std::to_string(r.rejected) + " rejected, " + std::to_string(r.missing) + " missing\">";
  const int64_t stale = r.stale > 0 ? r.stale : 0;
  const struct {
    const char* cls;
    int64_t count;
  } parts[] = {{"T", r.translated - stale}, {"S", stale}, {"R", r.rejected}, {"M", r.missing}};
  for (const auto& part : parts) {
    if (part.count == 0) continue;
    out += "<i class=";
    out += part.cls;
    out += " style=\"flex-grow:" + std::to_string(part.count) + "\"></i>";
  }
  out += "</div>";
}

void append_language(std::string& out, const TranslationStatus& t) {
  if (t.lang_name.empty() && t.own_name.empty()) {
    out += "<span class=on>(no ##name)</span>";
    return;
  }
  append_latin1(out, t.lang_name);
  if (!t.own_name.empty() && t.own_name != t.lang_name) {
    out += "<br><span class=on>";
    append_latin1(out, t.own_name);
    out += "</span>";
  }
}

void append_summary_row(std::string& out, const TranslationStatus& t, size_t index) {
  const ResultRecord& r = t.record;
  out += "<tr><td><a href=\"#t" + std::to_string(index) + "\">";
  append_path(out, r.file);
  out += "</a><td>";
  append_language(out, t);
  out += "<td class=\"n pc\">" + tenths_text(percent_tenths(r.translated, r.strings)) + "%<td>";
  append_bar(out, r);
  out += "<td class=n>" + std::to_string(r.translated);
  if (r.stale >= 0) out += "<td class=n>" + std::to_string(r.stale);
  out += "<td class=n>" + std::to_string(r.rejected) + "<td class=n>" + std::to_string(r.missing) +
         "<td class=n>" + std::to_string(r.unknown) + "<td><span class=\"st " +
         state_name(r.state) + "\" title=\"" + state_meaning(r.state, t.kept_going) + "\">" +
         state_name(r.state) + "</span>\n";
}

// A row of a list of lines, up to its first cell after "file:line".
void start_line_row(std::string& out, const std::string& file, int32_t line) {
  out += "<tr><td>";
  append_path(out, file);
  out += ":" + std::to_string(line) + "<td>";
}

void append_rejected(std::string& out, const TranslationStatus& t) {
  out += "<h3>Rejected lines (" + std::to_string(t.rejected.size()) +
         ")</h3>\n<p class=note>Lines that failed the check against the master text; a string "
         "whose every line failed ships the master text.</p>\n<table class=l><tr><th>Line<th>"
         "Name<th>Text<th>Check\n";
  for (const RejectedLine& line : t.rejected) {
    start_line_row(out, t.record.file, line.line);
    append_latin1(out, line.name);
    out += "<td class=t>";
    append_latin1(out, line.text);
    out += "<td>";
    std::string_view warnings = line.warnings;
    while (!warnings.empty() && warnings.back() == '\n') warnings.remove_suffix(1);
    for (size_t end; (end = warnings.find('\n')) != std::string_view::npos;) {
      append_latin1(out, warnings.substr(0, end));
      out += "<br>";
      warnings.remove_prefix(end + 1);
    }
    append_latin1(out, warnings);
    out += "\n";
  }
  out += "</table>\n";
}

void append_stale(std::string& out, const Master& master, const TranslationStatus& t) {
  out += "<h3>Stale strings (" + std::to_string(t.stale.size()) +
         ")</h3>\n<p class=note>Translated when the master text was another; each still ships "
         "until its translation is reviewed.</p>\n<table class=l><tr><th>Line<th>Name<th>"
         "Translated in<th>Master text then<th>Master text now<th>Translation\n";
  for (const StaleString& one : t.stale) {
    const StringEntry* entry = master.table.slots[one.id];
    start_line_row(out, t.record.file, one.line);
    append_latin1(out, entry->name);
    out += "<td>" + one.commit.substr(0, 12) + " (" + one.date + ")<td class=t>";
    append_latin1(out, one.old_text);
    out += "<td class=t>";
    append_latin1(out, entry->master_text);
    out += "<td class=t>";
    append_latin1(out, one.translation);
    out += "\n";
  }
  out += "</table>\n";
}

void append_messages(std::string& out, const std::vector<RecordedMessage>& messages) {
  for (const RecordedMessage& m : messages) {
    start_line_row(out, m.file, m.line);
    out += m.level == DiagnosticLevel::FATAL ? "FATAL" : "Error";
    out += "<td class=t>";
    append_latin1(out, m.message);
    out += "\n";
  }
}

// Why a failed or fatal translation wrote nothing: the master's errors (which fail every
// translation) and its own, in the order printed, then the names the master lacks.
void append_failure(std::string& out, const Master& master, const TranslationStatus& t) {
  out += "<h3>Errors (" + std::to_string(master.errors.size() + t.messages.size()) + ")</h3>\n";
  if (!master.errors.empty()) {
    out += "<p class=note>The master file's errors fail every translation.</p>\n";
  }
  out += "<table class=l><tr><th>Line<th>Level<th>Message\n";
  append_messages(out, master.errors);
  append_messages(out, t.messages);
  out += "</table>\n";
  if (t.unknown_names.empty()) return;
  out += "<h3>Unknown names (" + std::to_string(t.unknown_names.size()) +
         ")</h3>\n<p class=note>Lines whose name the master lacks; they are left out.</p>\n"
         "<table class=l><tr><th>Line<th>Name\n";
  for (const UnknownName& name : t.unknown_names) {
    start_line_row(out, t.record.file, name.line);
    append_latin1(out, name.name);
    out += "\n";
  }
  out += "</table>\n";
}

// Lines of missing strings per block of the list; see append_missing.
constexpr size_t LINES_PER_BLOCK = 256;

// One line per string, "line  NAME:master text" as the master file has it, in preformatted
// blocks: thousands of table rows would take a browser seconds to build, while text costs
// next to nothing, and blocks that are out of view are not laid out (content-visibility), so
// even every list of a large run opened at once stays quick. Wrapped lines hang under the name.
void append_missing(std::string& out, const Master& master, const TranslationStatus& t) {
  out += "<h3>Missing strings (" + std::to_string(t.missing_ids.size()) +
         ")</h3>\n<div class=m><b>  line  name:master text, in ";
  append_path(out, master.file);
  out += "</b>";
  for (size_t i = 0; i < t.missing_ids.size(); ++i) {
    // The parser drops a line end right after <pre>, so each block starts on a line of its own.
    if (i % LINES_PER_BLOCK == 0) out += i == 0 ? "<pre>\n" : "</pre><pre>\n";
    uint32_t id = t.missing_ids[i];
    const StringEntry* entry = id < SLOT_COUNT ? master.table.slots[id] : nullptr;
    if (entry == nullptr) {
      char unknown[32];
      std::snprintf(unknown, sizeof unknown, "     ?  (id 0x%X)\n", id);
      out += unknown;
      continue;
    }
    std::string number = std::to_string(entry->line);
    if (number.size() < 6) out.append(6 - number.size(), ' ');
    out += number;
    out += "  ";
    append_latin1(out, entry->name);
    out += ':';
    append_latin1(out, entry->master_text);
    out += '\n';
  }
  out += "</pre></div>\n";
}

void append_section(std::string& out, const Master& master, const TranslationStatus& t,
                    size_t index) {
  const ResultRecord& r = t.record;
  out += "<details><summary><b>";
  append_path(out, r.file);
  out += "</b> ";
  append_latin1(out, t.lang_name);
  out += "<span class=c>" + tenths_text(percent_tenths(r.translated, r.strings)) + "% &middot; ";
  if (t.missing_ids.empty() && t.rejected.empty()) {
    out += "nothing missing, no line rejected";
  } else {
    out +=
        count_of(static_cast<int64_t>(t.missing_ids.size()), "missing string", "missing strings") +
        ", " + count_of(static_cast<int64_t>(t.rejected.size()), "rejected line", "rejected lines");
  }
  if (r.stale >= 0) {
    out += " &middot; " + count_of(r.stale, "stale string", "stale strings");
  }
  const bool failed = r.state == RecordState::FAILED || r.state == RecordState::FATAL;
  if (failed) {
    size_t errors = t.messages.size() + master.errors.size();
    out += " &middot; " + count_of(static_cast<int64_t>(errors), "error", "errors") + ", " +
           count_of(static_cast<int64_t>(t.unknown_names.size()), "unknown name", "unknown names");
  }
  out += "</span></summary>\n<div id=t" + std::to_string(index) + ">\n";
  // A check run's state says nothing about the translation; the others explain its lists.
  if (r.state != RecordState::WRITTEN && r.state != RecordState::CHECK) {
    out += "<p class=note>State <span class=\"st ";
    out += state_name(r.state);
    out += "\">";
    out += state_name(r.state);
    out += "</span>: ";
    out += state_meaning(r.state, t.kept_going);
    out += ".</p>\n";
  }
  if (failed) append_failure(out, master, t);
  if (!t.rejected.empty()) append_rejected(out, t);
  if (!t.stale.empty()) append_stale(out, master, t);
  if (!t.missing_ids.empty()) append_missing(out, master, t);
  if (t.missing_ids.empty() && t.rejected.empty()) {
    out += "<p class=note>Every string has its translation.</p>\n";
  }
  out += "</div></details>\n";
}

}  // namespace

std::string status_page(const Master& master, const std::vector<TranslationStatus>& translations) {
  int64_t strings = 0;
  for_each_string(master.table, [&](uint32_t, const StringEntry&) { ++strings; });
  char version[16];
  std::snprintf(version, sizeof version, "0x%X", master.version_hash);

  std::string out =
      "<!DOCTYPE html>\n<html lang=en>\n<head>\n<meta charset=utf-8>\n"
      "<meta name=viewport content=\"width=device-width,initial-scale=1\">\n"
      "<title>Translation status</title>\n<style>\n";
  bool judged = false;  // --stale
  for (const TranslationStatus& t : translations) judged = judged || t.record.stale >= 0;
  out += STYLE;
  if (judged) out += STALE_STYLE;
  out += "</style>\n</head>\n<body>\n<h1>Translation status</h1>\n<p class=sub>Master ";
  append_path(out, master.file);
  if (master.lang.lang_name[0] != '\0') {
    out += ", ";
    append_latin1(out, master.lang.lang_name);
  }
  out += ": " + count_of(strings, "string", "strings") + ", version " + version + "; " +
         count_of(static_cast<int64_t>(translations.size()), "translation", "translations") +
         ".</p>\n";

  out += "<div class=lg><span><i class=T></i>translated</span>";
  if (judged) out += "<span><i class=S></i>stale (translated, master text changed since)</span>";
  out +=
      "<span><i class=R></i>rejected (every line failed the check)</span><span><i class=M></i>"
      "missing (no line)</span></div>\n<table class=s>\n<tr><th>File<th>Language<th class=n>"
      "Done<th class=b>Progress<th class=n><i class=T></i>Translated";
  if (judged) out += "<th class=n><i class=S></i>Stale";
  out +=
      "<th class=n><i class=R></i>Rejected<th class=n><i class=M></i>Missing<th class=n "
      "title=\"lines whose name the master lacks\">Unknown<th>State\n";
  for (size_t i = 0; i < translations.size(); ++i) append_summary_row(out, translations[i], i + 1);
  out += "</table>\n";

  if (!translations.empty()) out += "<h2>Per translation</h2>\n";
  for (size_t i = 0; i < translations.size(); ++i) {
    append_section(out, master, translations[i], i + 1);
  }
  out += "</body>\n</html>\n";
  return out;
}

}  // namespace lexicomp
