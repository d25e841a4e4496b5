/*
 * Decides what a master line does from two facts: whether its name already has an entry and
 * whether it names a case. A new plain name becomes an entry, a case of a known name becomes a
 * variant, and the other two pairings are reported and dropped.
 */
#include "source/master_rules.h"

#include <cstring>

namespace lexicomp {

void apply_master_rules(Run& run, const Definition& definition) {
  Diagnostics& diag = run.diag;
  const StringEntry* entry = definition.entry;
  const char* name = definition.name;

  if (entry != nullptr && definition.case_name == nullptr) {
    diag.report_error("String name '%s' is used multiple times", name);
    return;
  }
  if (entry == nullptr && definition.case_name != nullptr) {
    diag.report_error("Base string name '%s' doesn't exist yet. Define it before defining a case.",
                      name);
    return;
  }
  if (entry == nullptr) {
    // Must be set here, so this is only for master reads.
    Master& master = *run.building;
    // next_id stays where it is on refusal, so later names meet the same problem until an id
    // pragma moves it.
    if (master.next_id > MAX_STRING_ID) {
      diag.report_error("String ID 0x%X for '%s' is out of range", master.next_id, name);
      return;
    }
    StringEntry* created = try_add_string(master.table, master.next_id, name, definition.name_size,
                                          definition.hash, definition.index_position);
    if (created == nullptr) {
      // Refusal means the slot is occupied, so its entry can be named.
      diag.report_error("String ID 0x%X for '%s' already in use by '%s'", master.next_id, name,
                        master.table.slots[master.next_id]->name);
      return;
    }
    ++master.next_id;
    created->line = diag.current_line;
    created->master_text = definition.text;
    return;
  }

  const char* case_name = definition.case_name;
  // Comes before the push: an undeclared case is fatal and adds no variant.
  int32_t case_index = find_case_name(run.lang, diag, case_name, std::strlen(case_name));
  run.building->table.slots[entry->id]->master_cases.push_front(
      CaseVariant{case_index, definition.text, diag.current_line});
}

}  // namespace lexicomp
