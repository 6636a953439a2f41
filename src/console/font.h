// The text fonts of the graphics modes: the 8x14 and 8x8 VGA console fonts of
// the system, read once and indexed by CP866 byte through the program's code
// page table.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace tb {

struct Font {
    int height = 0;  // rows of a glyph; every glyph is 8 pixels wide
    // Glyph of each CP866 byte: one byte per row, the leftmost pixel in bit 7.
    std::array<std::array<std::uint8_t, 16>, 256> glyph{};
    std::uint8_t row(std::uint8_t ch, int r) const { return glyph[ch][static_cast<std::size_t>(r)]; }
};

// The font with glyphs of the given height (14 or 8), read on first use; null
// when it cannot be read (font_problem() then says why).
const Font* console_font(int height);
std::string font_problem();

// Reads a PSF (version 1 or 2, gzip-compressed or not) with a Unicode table and
// maps every CP866 byte to its glyph. Empty height and a reason on failure.
Font read_psf(const std::string& path, std::string& why);

// Where the fonts are looked for; a change forgets the fonts read so far.
void set_font_folder(std::string_view folder);
std::string font_folder();

}  // namespace tb
