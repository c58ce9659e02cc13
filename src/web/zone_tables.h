// The text equivalent of each ink-zone picture: its values as a table, folded away behind
// a "values" toggle (HTML details, no script).
#ifndef KESTAVO_WEB_ZONE_TABLES_H_
#define KESTAVO_WEB_ZONE_TABLES_H_

#include <string>
#include <string_view>

#include "web/zone_corrections.h"
#include "web/zone_sets.h"

namespace kestavo::web {

// Unit, colour, side, ductor and the opening of every zone in percent. `id` names the
// <table>.
std::string zoneValuesDetails(const ZoneSet& set, std::string_view id);

// Unit, colour, side and the change of every zone in percentage points.
std::string correctionValuesDetails(const ZoneCorrections& corrections, std::string_view id);

}  // namespace kestavo::web

#endif  // KESTAVO_WEB_ZONE_TABLES_H_
