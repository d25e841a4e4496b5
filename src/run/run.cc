#include "run/run.h"

namespace lexicomp {

const Master& finish_master(Run& run) {
  Master& master = *run.building;
  master.lang = run.lang;
  master.end_line = run.diag.current_line;
  master.error_count = run.diag.error_count;
  return master;
}

}  // namespace lexicomp
