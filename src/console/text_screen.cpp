#include "console/text_screen.h"
#include "base/numbers.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace tb {

// Every page starts blank in light grey on black: a cell's own defaults.
TextScreen::TextScreen(const Failure& failure) : failure_(failure) { changed_.set(); }

const Page& TextScreen::other_page(int n) const {
    static const Page blank{};
    return others_ ? (*others_)[static_cast<std::size_t>(n - 1)] : blank;
}

[[gnu::hot]] void TextScreen::set_color(float fg, float bg) {
    int f = round_half_even(fg), b = round_half_even(bg);
    if (f < 0 || f > 15 || b < 0 || b > 15) failure_.raise(err::kIllegalCall);
    fg_ = f;
    bg_ = b;
}

[[gnu::hot]] void TextScreen::check_cell(float row, float col) const {
    int r = round_half_even(row), c = round_half_even(col);
    if (r < 1 || r > kRows || c < 1 || c > kCols) failure_.raise(err::kIllegalCall);
}

[[gnu::hot]] void TextScreen::locate(float row, float col) {
    check_cell(row, col);
    row_ = round_half_even(row);
    col_ = round_half_even(col);
}

[[gnu::hot]] void TextScreen::print(std::string_view s) {
    const auto attr = static_cast<std::uint8_t>(fg_ | (bg_ << 4));
    // A row at a time: what fits from the cursor to the end of its row.
    while (!s.empty()) {
        changed_.set(static_cast<std::size_t>(row_ - 1));
        Cell* line = &shown_[static_cast<std::size_t>((row_ - 1) * kCols)];
        const std::size_t room = static_cast<std::size_t>(kCols - col_ + 1);
        const std::size_t n = std::min(room, s.size());
        for (std::size_t k = 0; k < n; ++k)
            line[static_cast<std::size_t>(col_ - 1) + k] = Cell{static_cast<std::uint8_t>(s[k]), attr};
        s.remove_prefix(n);
        if (n < room) {
            col_ += static_cast<int>(n);
            return;
        }
        if (row_ == kRows) {
            // The last cell of row 25 keeps the cursor: the screen never
            // scrolls, and what follows is written over that cell.
            col_ = kCols;
            if (!s.empty()) line[kCols - 1] = Cell{static_cast<std::uint8_t>(s.back()), attr};
            return;
        }
        ++row_;
        col_ = 1;
    }
}

void TextScreen::newline() {
    if (row_ < kRows) ++row_;
    col_ = 1;
}

void TextScreen::cls() {
    auto attr = static_cast<std::uint8_t>(fg_ | (bg_ << 4));
    shown_.fill(Cell{' ', attr});
    changed_.set();
    row_ = col_ = 1;
}

void TextScreen::poke(float row, float col, std::uint8_t ch) {
    check_cell(row, col);
    at(round_half_even(row), round_half_even(col)).ch = ch;
}

std::uint8_t TextScreen::peek(float row, float col) const {
    check_cell(row, col);
    return cell(round_half_even(row), round_half_even(col)).ch;
}

void TextScreen::copy_page(float from, float to) {
    int a = round_half_even(from), b = round_half_even(to);
    if (a < 0 || a >= kPages || b < 0 || b >= kPages) failure_.raise(err::kIllegalCall);
    if (a == b) return;
    if (b == 0) {
        shown_ = page(a);
        changed_.set();
        return;
    }
    if (!others_) others_ = std::make_unique<std::array<Page, kPages - 1>>();
    (*others_)[static_cast<std::size_t>(b - 1)] = page(a);
}

std::string TextScreen::row_text(int row, int page) const {
    std::string s(kCols, ' ');
    for (int c = 1; c <= kCols; ++c) s[static_cast<std::size_t>(c - 1)] = static_cast<char>(cell(row, c, page).ch);
    return s;
}

[[gnu::hot]] std::bitset<kRows> TextScreen::take_changed_rows() {
    std::bitset<kRows> r = changed_;
    changed_.reset();
    return r;
}

}  // namespace tb
