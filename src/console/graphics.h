// The graphics modes: an indexed framebuffer with the drawing operations of the
// title and closing screens. Coordinates are pixels, origin top left; values
// computed in single precision are rounded to the nearest pixel.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace tb {

enum class Mode { Text, High, Low };  // 80x25 text, 640x350x16, 320x200x4

class Framebuffer {
public:
    void set_mode(Mode m);  // clears to colour 0, resets colours and text cursor
    Mode mode() const { return mode_; }
    int width() const { return w_; }
    int height() const { return h_; }
    int cell_h() const { return mode_ == Mode::High ? 14 : 8; }
    int text_cols() const { return mode_ == Mode::High ? 80 : 40; }
    std::uint8_t at(int x, int y) const;        // colour index, 0 outside
    const std::vector<std::uint8_t>& pixels() const { return px_; }
    // 0xRRGGBB of a colour index in the current mode.
    std::uint32_t rgb(int colour) const;

    void set_color(int fg, int bg = -1);        // current text colour and background
    int fg() const { return fg_; }
    int bg() const { return bg_; }
    void cls();
    void pset(float x, float y, int colour = -1);
    void line(float x1, float y1, float x2, float y2, int colour = -1);
    // aspect < 0: the mode's own ratio, (4/3) * height / width.
    void circle(float x, float y, float r, int colour = -1, float aspect = -1.0f);
    void paint(float x, float y, int fill, int border);
    void locate(int row, int col, bool cursor_on = false);  // text cell, 1-based
    void print(std::string_view cp866);
    bool text_cursor_on() const { return cursor_on_; }
    int text_row() const { return row_; }
    int text_col() const { return col_; }
    std::uint64_t version() const { return version_; }  // bumps on every change

private:
    void plot(int x, int y, int colour);
    Mode mode_ = Mode::Text;
    int w_ = 0, h_ = 0;
    int fg_ = 3, bg_ = 0;
    int row_ = 1, col_ = 1;
    bool cursor_on_ = false;
    std::uint64_t version_ = 0;
    std::vector<std::uint8_t> px_;
};

}  // namespace tb
