// A picture in the kitty terminal's graphics protocol.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "console/terminal/placement.h"

namespace tb {

// The bytes that show a picture of w x h colour indices (rows stride bytes
// apart, colours 0xRRGGBB from palette) on the cells of p: the cursor placed
// at its corner, then the picture as 24-bit pixels compressed and sent in
// chunks. Every picture goes under the same image and placement ids, so that
// the terminal replaces the one before in place, with no delete and no blank
// between them. Empty when the pixels cannot be compressed.
std::string kitty_picture(const std::uint8_t* px, int w, int h, std::size_t stride, const std::uint32_t* palette,
                          const Placement& p);

// The bytes that put w x h pixels into the picture kitty_picture sent, with
// their top left corner at pixel x, y of it: the picture's one frame edited in
// place, so that only these pixels travel.
std::string kitty_patch(const std::uint8_t* px, int w, int h, std::size_t stride, const std::uint32_t* palette, int x,
                        int y);

}  // namespace tb
