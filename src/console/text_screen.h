// The eight 80x25 CP866 text pages, the cursor and the current colour. Page 0
// is the one shown; the rows of it that change are marked for the display.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "console/failure.h"

namespace tb {

inline constexpr int kRows = 25;
inline constexpr int kCols = 80;
inline constexpr int kPages = 8;

struct Cell {
    std::uint8_t ch = ' ';
    std::uint8_t attr = 0x07;  // text colour in the low nibble, background in the high
    bool operator==(const Cell&) const = default;
};
using Page = std::array<Cell, kRows * kCols>;

class TextScreen {
public:
    explicit TextScreen(const Failure& failure);

    void set_color(float fg, float bg);  // outside 0..15: error 5
    int fg() const { return fg_; }
    int bg() const { return bg_; }
    void locate(float row, float col);  // outside 1..25 / 1..80: error 5
    int cur_row() const { return row_; }
    int cur_col() const { return col_; }
    void print(std::string_view cp866);  // at the cursor; the last cell of row 25 does not scroll
    void newline();                      // ends the line: column 1 of the next row
    void cls();                          // every cell a space in the current colour
    void poke(float row, float col, std::uint8_t ch);  // keeps the cell's colour and the cursor
    std::uint8_t peek(float row, float col) const;
    void copy_page(float from, float to);

    const Page& page(int n = 0) const { return n == 0 ? shown_ : other_page(n); }
    Cell cell(int row, int col, int page = 0) const {
        return this->page(page)[static_cast<std::size_t>((row - 1) * kCols + col - 1)];
    }
    std::string row_text(int row, int page = 0) const;  // 80 CP866 bytes

    // Rows of page 0 written since the last take (bit r-1 for row r).
    std::bitset<kRows> take_changed_rows();

private:
    Cell& at(int row, int col) {
        changed_.set(static_cast<std::size_t>(row - 1));
        return shown_[static_cast<std::size_t>((row - 1) * kCols + col - 1)];
    }
    void check_cell(float row, float col) const;
    const Page& other_page(int n) const;

    // What every key reads first, page 0 right after it; the other seven
    // pages are made at the first copy onto one, until then blank.
    const Failure& failure_;
    int fg_ = 7, bg_ = 0, row_ = 1, col_ = 1;
    std::bitset<kRows> changed_;
    Page shown_;
    std::unique_ptr<std::array<Page, kPages - 1>> others_;
};

}  // namespace tb
