// How a game uses lexicomp's outputs: string ids and the pack version come from
// table/strings.h when the game is compiled, the texts from the packs when it runs. A pack of
// another version would show the wrong texts for the ids, so it is refused.
//
//   game [LANGUAGE [PACK_DIR]]   loads english.lng and LANGUAGE.lng (default: french) from
//                                PACK_DIR (default: the build's) and prints STR_WELCOME in both
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "table/strings.h"

namespace {

constexpr size_t HEADER_SIZE = 156;
constexpr size_t OWN_NAME_AT = 40;
constexpr size_t NAME_SIZE = 32;
constexpr size_t GROUP_SIZES_AT = 88;
constexpr size_t GROUP_COUNT = 32;
constexpr size_t GROUP_IDS = 2048;

struct Pack {
  std::string own_name;            // the language's name in that language
  std::vector<std::string> texts;  // by string id; unused ids are empty
};

using Bytes = std::vector<unsigned char>;

uint32_t u32_le(const Bytes& bytes, size_t at) {
  return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | uint32_t{bytes[at + 3]} << 24;
}

uint16_t u16_le(const Bytes& bytes, size_t at) { return bytes[at] | bytes[at + 1] << 8; }

std::string hex(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(value));
  return text;
}

// Reads and checks the pack at `path`; throws std::runtime_error saying what is wrong.
Pack load_pack(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error(path + ": cannot open the language pack");
  const Bytes bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (bytes.size() < HEADER_SIZE || u32_le(bytes, 0) != LANGUAGE_PACK_IDENT) {
    throw std::runtime_error(path + ": not a language pack");
  }
  const uint32_t version = u32_le(bytes, 4);
  if (version != static_cast<uint32_t>(LANGUAGE_PACK_VERSION)) {
    throw std::runtime_error(path + ": pack version " + hex(version) +
                             ", but this game's strings are version " + hex(LANGUAGE_PACK_VERSION) +
                             "; rebuild the packs");
  }

  Pack pack;
  const auto* own_name = &bytes[OWN_NAME_AT];
  size_t length = 0;
  while (length < NAME_SIZE && own_name[length] != 0) ++length;
  pack.own_name.assign(own_name, own_name + length);

  // Each group of 2048 ids has as many records as the header says; each record is a size of
  // one byte below 0xC0, or of two bytes from 0xC0 on, then that many bytes of text.
  size_t at = HEADER_SIZE;
  for (size_t group = 0; group < GROUP_COUNT; ++group) {
    const size_t records = u16_le(bytes, GROUP_SIZES_AT + 2 * group);
    if (records > GROUP_IDS) throw std::runtime_error(path + ": group too large");
    for (size_t record = 0; record < records; ++record) {
      if (at >= bytes.size()) throw std::runtime_error(path + ": truncated");
      size_t size = bytes[at++];
      if (size >= 0xC0) {
        if (at >= bytes.size()) throw std::runtime_error(path + ": truncated");
        size = (size - 0xC0) << 8 | bytes[at++];
      }
      if (size > bytes.size() - at) throw std::runtime_error(path + ": truncated");
      const size_t id = group * GROUP_IDS + record;
      if (pack.texts.size() <= id) pack.texts.resize(id + 1);
      pack.texts[id].assign(bytes.begin() + at, bytes.begin() + at + size);
      at += size;
    }
  }
  if (at + 1 != bytes.size() || bytes[at] != 0) {
    throw std::runtime_error(path + ": no closing byte after the last string");
  }
  return pack;
}

// Pack texts are Latin-1 with the game's control codes at 0x01-0x1F and 0x80-0x9F; a
// terminal wants UTF-8, and a code is shown by its value.
std::string to_terminal(const std::string& latin1) {
  std::string out;
  for (const unsigned char c : latin1) {
    if (c < 0x20 || (c >= 0x80 && c < 0xA0)) {
      char code[8];
      std::snprintf(code, sizeof code, "{0x%02X}", c);
      out += code;
    } else if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      out += static_cast<char>(0xC0 | c >> 6);
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

void print_welcome(const Pack& pack) {
  const std::string text = STR_WELCOME < pack.texts.size() ? pack.texts[STR_WELCOME] : "";
  std::printf("%s: %s\n", to_terminal(pack.own_name).c_str(), to_terminal(text).c_str());
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc > 3) {
    std::fprintf(stderr, "usage: game [LANGUAGE [PACK_DIR]]\n");
    return 2;
  }
  const std::string language = argc > 1 ? argv[1] : "french";
  const std::string dir = argc > 2 ? argv[2] : GAME_PACK_DIR;
  try {
    // English first: the game falls back on it for anything a translation cannot show.
    print_welcome(load_pack(dir + "/english.lng"));
    if (language != "english") print_welcome(load_pack(dir + "/" + language + ".lng"));
  } catch (const std::runtime_error& e) {
    std::fprintf(stderr, "game: %s\n", e.what());
    return 1;
  }
  return 0;
}
