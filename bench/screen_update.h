// The physical limit of a screen update: the fewest bytes that turn what an
// xterm shows into another screen, starting from where the last update left
// its cursor and with the colours it left it drawing in.
//
// The update may use everything the terminal's description (xterm-256color)
// offers for it: cursor moves of every kind (absolute, to a column, to a row,
// relative in each direction, backspace, carriage return, CR LF), colour
// changes by difference or from a reset, writing cells that already show what
// they should instead of moving over them, repeating the last character (REP),
// erasing characters (ECH) and the rest of a line or its start (EL) in the
// current background (bce), and the wrap from the last column onto the next
// row. Rows are updated top to bottom and each row from left to right; within
// that order the search is exact, short of cuts that cannot make an update
// longer (a move goes straight to the next cell that needs writing; an erasure
// stops where a run of blanks in its look ends, or just past the run's last
// change, at most three runs on). Writing cells out of that order (a cell in
// the pen the terminal has now, its row's others later) could save a colour
// change now and then; the program keeps the same order. Scrolling, inserting
// and deleting
// are left out: none of the measured updates moves text on the screen.
//
// The cursor in the last column is taken as waiting to wrap (the emulator does
// not tell the two apart), so that only moves that are sure from there count.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace tbb {

// Colours as the terminal keeps them: -1 the default, 0..255 an indexed colour,
// 256 and more a direct RGB colour.
struct Pen {
    int fg = -1, bg = -1;
    bool bold = false, reverse = false;
    bool operator==(const Pen&) const = default;
};

struct ScreenCell {
    std::string glyph = " ";  // UTF-8, one column
    Pen pen;
    bool operator==(const ScreenCell&) const = default;
};

struct Screen {
    int rows = 0, cols = 0;
    std::vector<ScreenCell> cells;  // row by row
    // The terminal's state with it: the cursor (1-based; row 0 not known,
    // column cols + 1 waiting to wrap), whether it shows, and the colours the
    // next character is drawn in.
    int cursor_row = 0, cursor_col = 0;
    bool cursor_visible = false;
    Pen pen;
    Screen(int r, int c) : rows(r), cols(c), cells(static_cast<std::size_t>(r * c)) {}
    ScreenCell& at(int row, int col) { return cells[static_cast<std::size_t>((row - 1) * cols + col - 1)]; }
    const ScreenCell& at(int row, int col) const { return cells[static_cast<std::size_t>((row - 1) * cols + col - 1)]; }
};

// What the terminal offers beside writing and moving. xterm-256color has all.
struct Forms {
    bool bce = true;       // an erasure paints the current background (else the default colours)
    bool rep = true;       // CSI n b
    bool ech = true;       // CSI n X
    bool el = true;        // CSI K, CSI 1 K
    bool autowrap = true;  // a character after the last column goes on at the next row
};

// The bytes of the shortest update from before (its cells, cursor and pen) to
// after (its cells; its cursor where it shows). Same size.
std::size_t update_bytes(const Screen& before, const Screen& after, const Forms& forms = {});

// The parts of it, for the tests and for a reader of the figures. Rows and
// columns 1-based; from_row 0: the cursor's place is not known; from_col
// cols + 1: waiting to wrap.
std::size_t move_bytes(int from_row, int from_col, int to_row, int to_col, int cols);
std::size_t pen_bytes(const Pen& from, const Pen& to);

}  // namespace tbb
