#include "run/run.h"

namespace lexicomp {
namespace {

const Options& not_given() {
  // Static because a Run keeps only a pointer to its options.
  static const Options options;
  return options;
}

}  // namespace

Run::Run(const Options& given)
    : options(&given),
      // Default- rather than value-initialised: every member has its own initialiser, and
      // zeroing the whole (its slot pages, 9 KB) first cost each small run a tenth of its time.
      own_master(new Master),
      master(own_master.get()),
      building(own_master.get()) {
  print_as_options_say(diag, given);
}

Run::Run() : Run(not_given()) {}

Run::Run(const Master& shared, const Options& given) : options(&given), master(&shared) {
  print_as_options_say(diag, given);
  lang = shared.lang;
  diag.current_file = shared.file;
  diag.current_line = shared.end_line;
}

std::unique_ptr<Run> make_part(const Run& parent, std::string& messages) {
  auto part = std::make_unique<Run>(*parent.master, *parent.options);
  part->lang = parent.lang;
  part->master_run = parent.master_run;
  part->diag = parent.diag;
  part->diag.capture = &messages;
  part->diag.held = nullptr;
  // A part runs beside its parent: what it records is its own, for the parent to take in order.
  part->diag.recorded = nullptr;
  part->diag.warning_count = 0;
  part->diag.error_count = 0;
  part->diag.fatal_count = 0;
  return part;
}

const Master& finish_master(Run& run) {
  Master& master = *run.building;
  master.lang = run.lang;
  master.end_line = run.diag.current_line;
  master.error_count = run.diag.error_count;
  master.fatal_count = run.diag.fatal_count;
  return master;
}

}  // namespace lexicomp
