#include "markup/command_table.h"

#include <cstring>
#include <string>
#include <string_view>

namespace lexicomp {

// Never reorder: positions enter the version hash. The six negative values are bytes 0xA2 to
// 0xAE stored as signed; only their low 8 bits are ever written.
constexpr CommandDef command_table[COMMAND_COUNT] = {
    {"SETX", EMIT_SETX, 0x01, 0, 0},
    {"SETXY", EMIT_SETXY, 0x02, 0, 0},
    {"TINYFONT", EMIT_PLAIN, 0x08, 0, 0},
    {"BIGFONT", EMIT_PLAIN, 0x09, 0, 0},
    {"BLUE", EMIT_PLAIN, 0x0F, 0, 0},
    {"SILVER", EMIT_PLAIN, 0x10, 0, 0},
    {"GOLD", EMIT_PLAIN, 0x11, 0, 0},
    {"RED", EMIT_PLAIN, 0x12, 0, 0},
    {"PURPLE", EMIT_PLAIN, 0x13, 0, 0},
    {"LTBROWN", EMIT_PLAIN, 0x14, 0, 0},
    {"ORANGE", EMIT_PLAIN, 0x15, 0, 0},
    {"GREEN", EMIT_PLAIN, 0x16, 0, 0},
    {"YELLOW", EMIT_PLAIN, 0x17, 0, 0},
    {"DKGREEN", EMIT_PLAIN, 0x18, 0, 0},
    {"CREAM", EMIT_PLAIN, 0x19, 0, 0},
    {"BROWN", EMIT_PLAIN, 0x1A, 0, 0},
    {"WHITE", EMIT_PLAIN, 0x1B, 0, 0},
    {"LTBLUE", EMIT_PLAIN, 0x1C, 0, 0},
    {"GRAY", EMIT_PLAIN, 0x1D, 0, 0},
    {"DKBLUE", EMIT_PLAIN, 0x1E, 0, 0},
    {"BLACK", EMIT_PLAIN, 0x1F, 0, 0},
    {"CURRCOMPACT", EMIT_EXTENDED, 0x00, 1, 0},
    {"REV", EMIT_EXTENDED, 0x02, 0, 0},
    {"SHORTCARGO", EMIT_EXTENDED, 0x03, 2, 0},
    {"CURRCOMPACT64", EMIT_EXTENDED, 0x04, 2, 0},
    {"COMPANY", EMIT_EXTENDED, 0x05, 1, 0},
    {"PLAYERNAME", EMIT_EXTENDED, 0x05, 1, 0},
    {"VEHICLE", EMIT_EXTENDED, 0x05, 1, 0},
    {"STRING1", EMIT_EXTENDED, 0x05, 1, CASE_ALLOWED},
    {"STRING2", EMIT_EXTENDED, 0x06, 2, CASE_ALLOWED},
    {"STRING3", EMIT_EXTENDED, 0x07, 3, CASE_ALLOWED},
    {"STRING4", EMIT_EXTENDED, 0x08, 4, CASE_ALLOWED},
    {"STRING5", EMIT_EXTENDED, 0x09, 5, CASE_ALLOWED},
    {"STATIONFEATURES", EMIT_EXTENDED, 0x0A, 1, 0},
    {"INDUSTRY", EMIT_EXTENDED, 0x0B, 1, 0},
    {"VOLUME", EMIT_EXTENDED, 0x0C, 1, 0},
    {"DATE_TINY", EMIT_EXTENDED, 0x0E, 1, 0},
    {"CARGO", EMIT_EXTENDED, 0x0F, 2, 0},
    {"POWER", EMIT_EXTENDED, 0x10, 1, 0},
    {"VOLUME_S", EMIT_EXTENDED, 0x11, 1, 0},
    {"WEIGHT", EMIT_EXTENDED, 0x12, 1, 0},
    {"WEIGHT_S", EMIT_EXTENDED, 0x13, 1, 0},
    {"FORCE", EMIT_EXTENDED, 0x14, 1, 0},
    {"P", EMIT_PLURAL_CHOICE, 0x00, 0, UNCOUNTED},
    {"G", EMIT_GENDER_CHOICE, 0x00, 0, UNCOUNTED},
    {"DATE_LONG", EMIT_PLAIN, 0x82, 1, 0},
    {"DATE_SHORT", EMIT_PLAIN, 0x83, 1, 0},
    {"VELOCITY", EMIT_PLAIN, 0x84, 1, 0},
    {"SKIP", EMIT_PLAIN, 0x86, 1, 0},
    {"STRING", EMIT_PLAIN, 0x88, 1, CASE_ALLOWED},
    {"COMMA", EMIT_PLAIN, 0x8B, 1, 0},
    {"NUM", EMIT_PLAIN, 0x8E, 1, 0},
    {"CURRENCY", EMIT_PLAIN, 0x8F, 1, 0},
    {"CURRENCY64", EMIT_PLAIN, 0x9C, 2, 0},
    {"WAYPOINT", EMIT_PLAIN, 0x99, 1, 0},
    {"STATION", EMIT_PLAIN, 0x9A, 1, 0},
    {"TOWN", EMIT_PLAIN, 0x9B, 1, 0},
    {"", EMIT_PLAIN, 0x0A, 0, UNCOUNTED},   // {} is a line feed
    {"{", EMIT_PLAIN, 0x7B, 0, UNCOUNTED},  // {{} is a literal brace
    {"UPARROW", EMIT_PLAIN, 0x80, 0, 0},
    {"SMALLUPARROW", EMIT_PLAIN, 0x90, 0, 0},
    {"SMALLDOWNARROW", EMIT_PLAIN, 0x91, 0, 0},
    {"TRAIN", EMIT_PLAIN, 0x94, 0, 0},
    {"LORRY", EMIT_PLAIN, 0x95, 0, 0},
    {"BUS", EMIT_PLAIN, 0x96, 0, 0},
    {"PLANE", EMIT_PLAIN, 0x97, 0, 0},
    {"SHIP", EMIT_PLAIN, 0x98, 0, 0},
    {"NBSP", EMIT_PLAIN, 0xA0, 0, UNCOUNTED},
    {"CENT", EMIT_PLAIN, -94, 0, UNCOUNTED},
    {"POUNDSIGN", EMIT_PLAIN, -93, 0, UNCOUNTED},
    {"EURO", EMIT_PLAIN, -92, 0, UNCOUNTED},
    {"YENSIGN", EMIT_PLAIN, -91, 0, UNCOUNTED},
    {"COPYRIGHT", EMIT_PLAIN, -87, 0, UNCOUNTED},
    {"DOWNARROW", EMIT_PLAIN, 0xAA, 0, UNCOUNTED},
    {"CHECKMARK", EMIT_PLAIN, 0xAC, 0, UNCOUNTED},
    {"CROSS", EMIT_PLAIN, 0xAD, 0, UNCOUNTED},
    {"REGISTERED", EMIT_PLAIN, -82, 0, UNCOUNTED},
    {"RIGHTARROW", EMIT_PLAIN, 0xAF, 0, UNCOUNTED},
};

namespace {

// A row left out of the initializer would be zero-filled silently (a null name), and a
// repeated name would hide the later row from lookup_command.
constexpr bool rows_complete_and_unique() {
  for (size_t i = 0; i < COMMAND_COUNT; ++i) {
    if (command_table[i].name == nullptr) return false;
    for (size_t j = 0; j < i; ++j) {
      if (std::string_view(command_table[i].name) == command_table[j].name) return false;
    }
  }
  return true;
}

// Every text command is looked up, several times per text, so names are found through a small
// open-addressing table built at compile time instead of a walk over all rows. Names are
// unique, so the row found is the one a walk in table order would find.
constexpr size_t INDEX_SIZE = 256;

// Length and the two end bytes tell the 78 names apart well enough, at a constant cost.
constexpr uint32_t span_hash(const char* start, size_t length) {
  if (length == 0) return 0;
  return static_cast<uint32_t>(length) * 37 + static_cast<unsigned char>(start[0]) * 7 +
         static_cast<unsigned char>(start[length - 1]) * 3;
}

struct CommandIndex {
  uint8_t row_plus_one[INDEX_SIZE] = {};
  uint8_t name_length[COMMAND_COUNT] = {};
  size_t longest = 0;
};

constexpr CommandIndex build_index() {
  CommandIndex index;
  for (size_t row = 0; row < COMMAND_COUNT; ++row) {
    size_t length = std::char_traits<char>::length(command_table[row].name);
    index.name_length[row] = static_cast<uint8_t>(length);
    if (length > index.longest) index.longest = length;
    uint32_t i = span_hash(command_table[row].name, length) % INDEX_SIZE;
    while (index.row_plus_one[i] != 0) i = (i + 1) % INDEX_SIZE;
    index.row_plus_one[i] = static_cast<uint8_t>(row + 1);
  }
  return index;
}

constexpr CommandIndex command_index = build_index();

}  // namespace

static_assert(sizeof command_table / sizeof command_table[0] == 78);
static_assert(rows_complete_and_unique(), "every one of the 78 rows needs its own name");

namespace {

template <typename Word>
Word load(const char* p) {
  Word word;
  std::memcpy(&word, p, sizeof word);
  return word;
}

// Whether the `length` bytes (at most 16) at `a` and `b` are equal, in two loads each that may
// overlap, so that no byte outside the two spans is read.
bool same_bytes(const char* a, const char* b, size_t length) {
  if (length >= 8) {
    return load<uint64_t>(a) == load<uint64_t>(b) &&
           load<uint64_t>(a + length - 8) == load<uint64_t>(b + length - 8);
  }
  if (length >= 4) {
    return load<uint32_t>(a) == load<uint32_t>(b) &&
           load<uint32_t>(a + length - 4) == load<uint32_t>(b + length - 4);
  }
  for (size_t i = 0; i < length; ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

}  // namespace

static_assert(command_index.longest <= 16, "same_bytes compares at most 16 bytes");

const CommandDef* lookup_command(const char* start, size_t length) {
  if (length > command_index.longest) return nullptr;
  for (uint32_t i = span_hash(start, length) % INDEX_SIZE;; i = (i + 1) % INDEX_SIZE) {
    size_t row = command_index.row_plus_one[i];
    if (row-- == 0) return nullptr;
    if (command_index.name_length[row] != length) continue;
    if (same_bytes(command_table[row].name, start, length)) return &command_table[row];
  }
}

size_t command_position(const CommandDef& row) { return static_cast<size_t>(&row - command_table); }

}  // namespace lexicomp
