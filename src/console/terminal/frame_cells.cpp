#include "console/terminal/frame_cells.h"

#include <utility>

namespace tb {

namespace {
// Without colours the parameter is the default's.
std::string colour(ColourDepth d, int c, bool fg) {
    std::string p = sgr_colour(d, c, fg);
    return p.empty() ? (fg ? "39" : "49") : p;
}
}  // namespace

void FrameCells::start(const Placement& p) {
    if (!(at_ == p)) shown_.clear();
    at_ = p;
    const auto n = static_cast<std::size_t>(p.rows * p.cols);
    if (shown_.size() != n) shown_.assign(n, SymbolCell{});
    out_.clear();
    row_ = col_ = fg_ = bg_ = -1;
}

void FrameCells::put(int row, int col, const SymbolCell& c) {
    SymbolCell& was = shown_[static_cast<std::size_t>(row * at_.cols + col)];
    if (was == c) return;
    was = c;
    if (row != row_ || col != col_) {
        const std::string to =
            "\x1b[" + std::to_string(at_.top + row + 1) + ";" + std::to_string(at_.left + col + 1) + "H";
        // Along the row, a move to the right is shorter.
        const std::string right = "\x1b[" + std::to_string(col - col_) + "C";
        out_ += row == row_ && col > col_ && right.size() < to.size() ? right : to;
    }
    // A blank shows no text colour: the one the terminal has stays, so that a
    // row of lines between blanks is one colour change, not two per line.
    const int fg = c.ch == U' ' ? fg_ : c.fg;
    if (fg != fg_ || c.bg != bg_) {
        // Only the colour that changed, when the other is known.
        std::string p;
        if (fg != fg_) p = parameter(fg, true);
        if (c.bg != bg_) p += (p.empty() ? "" : ";") + parameter(c.bg, false);
        out_ += "\x1b[" + p + 'm';
        fg_ = fg;
        bg_ = c.bg;
    }
    caps_.charset.append(out_, c.ch);
    row_ = row;
    col_ = col + 1;
}

// Each PC colour's parameter, worked out once for the record's depth: a frame
// changes colours hundreds of times.
std::string FrameCells::parameter(int c, bool fg) {
    const ColourDepth d = caps_.depth();
    if (c < 0 || c > 15) return colour(d, c, fg);
    if (!params_ready_ || params_depth_ != d) {
        for (int i = 0; i < 16; ++i) {
            params_[0][static_cast<std::size_t>(i)] = colour(d, i, true);
            params_[1][static_cast<std::size_t>(i)] = colour(d, i, false);
        }
        params_depth_ = d;
        params_ready_ = true;
    }
    return params_[fg ? 0 : 1][static_cast<std::size_t>(c)];
}

std::string FrameCells::take() {
    if (out_.empty()) return {};
    return std::exchange(out_, {}) + "\x1b[0m";
}

}  // namespace tb
