// The printer of the terminal backend: the system's default CUPS destination.
#pragma once

#include <string>
#include <vector>

#include "console/console.h"

namespace tb {

// Prints one report as one job: every CP866 line as UTF-8 followed by a line
// feed, as plain text, nothing added. No scheduler or no default destination:
// run-time error 68; a job refused or failed on its way: 25 (raised through
// con.fail, so it carries the program's location).
void cups_print_job(const Console& con, const std::vector<std::string>& lines);

}  // namespace tb
