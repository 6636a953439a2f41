// The PC text palette and its nearest forms on the terminals we meet: direct
// colour, the xterm 256-colour cube, the 16 and 8 ANSI colours.
#pragma once

#include <cstdint>

#include "console/graphics.h"  // kPcRgb

namespace tb {

// The xterm 256-colour index nearest to PC colour c.
int xterm256_index(int c);
// The RGB an xterm shows for a 256-colour index.
std::uint32_t xterm256_rgb(int index);
// The ANSI colour (0..15) of PC colour c: the two orders differ in blue/red and
// cyan/brown (PC blue 1 is ANSI 4).
int ansi_index(int c);

}  // namespace tb
