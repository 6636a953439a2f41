// The PC text palette and its nearest forms on the terminals we meet: direct
// colour, the xterm 256-colour cube, the 16 and 8 ANSI colours.
#pragma once

#include <array>
#include <cstdint>

namespace tb {

// 0xRRGGBB of the 16 PC text colours (6 is brown, not dark yellow).
inline constexpr std::array<std::uint32_t, 16> kPcRgb = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

// The xterm 256-colour index nearest to PC colour c.
int xterm256_index(int c);
// The RGB an xterm shows for a 256-colour index.
std::uint32_t xterm256_rgb(int index);
// The ANSI colour (0..15) of PC colour c: the two orders differ in blue/red and
// cyan/brown (PC blue 1 is ANSI 4).
int ansi_index(int c);

}  // namespace tb
