#pragma once

#include <memory>
#include <string>

#include "output/encoder_state.h"
#include "run/run.h"

namespace lexicomp {

// A fresh run on the heap whose diagnostics land in `messages` instead of stderr.
struct TestRun {
  explicit TestRun(const Options& given = Options())
      : options(given),
        owned(std::make_unique<Run>(options)),
        run(*owned),
        diag(run.diag),
        table(run.building->table),
        lang(run.lang),
        encoder(run) {
    diag.capture = &messages;
  }
  Options options;  // what the run points to
  std::unique_ptr<Run> owned;
  Run& run;
  Diagnostics& diag;
  StringTable& table;
  LanguageProperties& lang;
  Encoder encoder;  // for tests of the encoder, on this run
  std::string messages;
};

}  // namespace lexicomp
