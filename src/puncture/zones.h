// The operation areas of the puncture level advisor and their levels.
#pragma once

#include <string>
#include <vector>

namespace tb {

std::vector<std::string> zone_zonaspis();  // names in the list
std::vector<std::string> zone_zonaopis();  // descriptions under the list
std::vector<std::string> zone_zonarez();   // names in the result and the report
std::vector<std::string> zone_urepid();    // epidural puncture level
std::vector<std::string> zone_urspin();    // spinal puncture level

}  // namespace tb
