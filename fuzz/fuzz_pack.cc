// Arbitrary bytes as a language pack, dumped or verified one of three ways, which the first
// byte picks: with no master file, against a fixed master file, and against it with a
// translation, so that names, signatures and the comparison with a compile are reached. The
// seeds are packs of these very files behind each of the six bytes 0 to 5.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "inspect/pack_dump.h"
#include "inspect/pack_verify.h"
#include "output/header_writer.h"

namespace {

using lexicomp::Options;
using lexicomp::PackSources;

const std::string MASTER =
    "##name English\n##plural 0\n##gender m f\n##case nom gen\n"
    "STR_A:Plain\nSTR_B:{BLUE}Cost: {CURRENCY}\nSTR_C:{NUM} {P item items}\n"
    "STR_C.gen:{NUM} {P Item Items}\nSTR_C.nom:{STRING.nom}\nSTR_D:{STRING2} and {1:COMMA}\n"
    "##id 0x800\nSTR_E:{SETX 10}{SETXY 1 2}{}{{}{NBSP}\nSTR_F:{G=f}{G he she} {STRING1.gen}\n";
const std::string TRANSLATION =
    "##name Other\n##gender x y z\n##case acc\n"
    "STR_B:{CURRENCY} {BLUE}\nSTR_C.acc:{P 0 a b}{NUM}\nSTR_D:{1:COMMA} {0:STRING}\n"
    "STR_E:{SETXY 1 2}{SETX 10}\nSTR_F:{G=z}{G 0 i j k}{STRING.acc}\n";

Options request_for(const std::string& file) {
  Options request;
  request.translation_file = file;
  return request;
}

struct Fixture {
  Fixture() {
    master = lexicomp::compile_source_texts(request_for(""), &MASTER, nullptr);
    translation = lexicomp::compile_source_texts(request_for("lang/xx.txt"), &MASTER, &TRANSLATION);
    const lexicomp::Master& read = *master->master();
    header = lexicomp::header_text(read.table, read.version_hash);
    // The fixture's own packs must pass, or every finding would be noise.
    std::string messages;
    lexicomp::Diagnostics diag;
    diag.capture = &messages;
    lexicomp::verify_bytes(request_for("lang/xx.txt"), translation->file_pack, translation.get(),
                           &header, diag);
    if (!translation->file_compiles || !messages.empty()) __builtin_trap();
  }
  std::unique_ptr<PackSources> master;
  std::unique_ptr<PackSources> translation;
  std::string header;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const Fixture fixture;
  if (size == 0) return 0;
  // One way and one action per input: each input costs a sixth of them all, and the fuzzer
  // learns which one it reaches.
  const struct {
    const PackSources* sources;
    const char* file;
  } ways[] = {
      {nullptr, ""}, {fixture.master.get(), ""}, {fixture.translation.get(), "lang/xx.txt"}};
  const auto& way = ways[data[0] % 3];
  const bool dump = data[0] / 3 % 2 == 0;
  std::string_view pack(reinterpret_cast<const char*>(data + 1), size - 1);
  Options request = request_for(way.file);
  std::string messages;
  lexicomp::Diagnostics diag;
  diag.capture = &messages;
  if (!dump) {
    lexicomp::verify_bytes(request, pack, way.sources, &fixture.header, diag);
    return 0;
  }
  std::string shown = lexicomp::dump_text(request, pack, way.sources, diag);
  // Every pack with a header is shown with its header fields.
  if (diag.error_count == 0 && shown.rfind("ident: LANG\n", 0) != 0) __builtin_trap();
  return 0;
}
