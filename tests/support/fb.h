// Looking at the graphics framebuffer in tests: pixel pictures, text cells, PNG.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "console/graphics.h"

namespace tbt {

// The pixels of a rectangle, one string per row, one hex digit per pixel and
// '.' for colour 0.
std::vector<std::string> picture(const tb::Framebuffer& fb, int x0, int y0, int w, int h);

// Whether the text cell shows the CP866 character ch in colour fg on bg, every
// pixel of the cell; on a difference, says where.
::testing::AssertionResult cell_shows(const tb::Framebuffer& fb, int row, int col, unsigned char ch, int fg, int bg);
// The same for a run of cells from (row, col).
::testing::AssertionResult text_shows(const tb::Framebuffer& fb, int row, int col, std::string_view cp866, int fg,
                                      int bg);

// Writes fb in its mode's colours, each pixel as a block of sx x sy. False when
// the file cannot be written.
bool write_png(const tb::Framebuffer& fb, const std::string& path, int sx = 1, int sy = 1);

}  // namespace tbt
