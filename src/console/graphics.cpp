#include "console/graphics.h"

#include <cmath>
#include <cstdlib>
#include <utility>

#include "console/errors.h"

namespace tb {

namespace {

// A pixel coordinate or radius: nearest integer, halves to even. Beyond the
// 16-bit range of the graphics statements it is an overflow.
int px(const Failure& f, float v) {
    if (!(std::fabs(v) <= 32767.0f)) f.raise(err::kOverflow);
    return static_cast<int>(std::nearbyint(v));
}

constexpr std::uint32_t kFour[4] = {0x000000, 0x55FFFF, 0xFF55FF, 0xFFFFFF};

}  // namespace

void Framebuffer::set_mode(Mode m) {
    mode_ = m;
    w_ = m == Mode::High ? 640 : m == Mode::Low ? 320 : 0;
    h_ = m == Mode::High ? 350 : m == Mode::Low ? 200 : 0;
    if (m == Mode::Text) {
        // The text mode has no pixels: the memory goes back.
        std::vector<std::uint8_t>().swap(px_);
        std::vector<TextCell>().swap(cells_);
    } else {
        px_.assign(static_cast<std::size_t>(w_ * h_), 0);
        cells_.assign(static_cast<std::size_t>(25 * text_cols()), TextCell{});
    }
    fg_ = m == Mode::Low ? 3 : 15;
    bg_ = 0;
    row_ = col_ = 1;
    cursor_on_ = false;
    ++version_;
}

std::uint8_t Framebuffer::at(int x, int y) const {
    return x >= 0 && y >= 0 && x < w_ && y < h_ ? px_[static_cast<std::size_t>(y * w_ + x)] : 0;
}

std::uint32_t Framebuffer::rgb(int colour) const {
    return mode_ == Mode::Low ? kFour[colour & 3] : kPcRgb[static_cast<std::size_t>(colour & 15)];
}

float Framebuffer::default_aspect() const {
    return w_ > 0 ? (4.0f / 3.0f) * static_cast<float>(h_) / static_cast<float>(w_) : 1.0f;
}

void Framebuffer::set_color(int fg, int bg) {
    if (fg < 0 || fg > 15 || bg > 15) failure_->raise(err::kIllegalCall);
    fg_ = fg;
    if (bg >= 0) bg_ = bg;
}

int Framebuffer::ink(int colour) const {
    // The four-colour mode keeps the two low bits, as its two bit planes do.
    return (colour < 0 ? fg_ : colour) & (colours() - 1);
}

void Framebuffer::plot(int x, int y, int colour) {
    if (x >= 0 && y >= 0 && x < w_ && y < h_) {
        px_[static_cast<std::size_t>(y * w_ + x)] = static_cast<std::uint8_t>(colour);
        touch(x, y);
    }
}

void Framebuffer::cls() {
    px_.assign(px_.size(), static_cast<std::uint8_t>(ink(bg_)));
    cells_.assign(cells_.size(), TextCell{});
    row_ = col_ = 1;
    ++version_;
}

void Framebuffer::pset(float x, float y, int colour) {
    plot(px(*failure_, x), px(*failure_, y), ink(colour));
    ++version_;
}

void Framebuffer::line(float fx1, float fy1, float fx2, float fy2, int colour) {
    int x1 = px(*failure_, fx1), y1 = px(*failure_, fy1), x2 = px(*failure_, fx2), y2 = px(*failure_, fy2);
    const int c = ink(colour);
    ++version_;
    // Always drawn from the lower end of the major axis, so that a line and its
    // reverse set the same pixels.
    if (std::abs(x2 - x1) >= std::abs(y2 - y1)) {
        if (x1 > x2) {
            std::swap(x1, x2);
            std::swap(y1, y2);
        }
        const int dx = x2 - x1, dy = std::abs(y2 - y1), sy = y2 >= y1 ? 1 : -1;
        long d = 2L * dy - dx;
        for (int x = x1, y = y1; x <= x2; ++x) {
            plot(x, y, c);
            if (d > 0) {
                y += sy;
                d -= 2L * dx;
            }
            d += 2L * dy;
        }
    } else {
        if (y1 > y2) {
            std::swap(x1, x2);
            std::swap(y1, y2);
        }
        const int dy = y2 - y1, dx = std::abs(x2 - x1), sx = x2 >= x1 ? 1 : -1;
        long d = 2L * dx - dy;
        for (int y = y1, x = x1; y <= y2; ++y) {
            plot(x, y, c);
            if (d > 0) {
                x += sx;
                d -= 2L * dy;
            }
            d += 2L * dx;
        }
    }
}

void Framebuffer::circle(float fx, float fy, float r, int colour, float aspect) {
    if (aspect < 0) aspect = default_aspect();
    if (r < 0) failure_->raise(err::kIllegalCall);
    float rx = r, ry = r * aspect;
    if (aspect > 1.0f) {
        rx = r / aspect;
        ry = r;
    }
    const int cx = px(*failure_, fx), cy = px(*failure_, fy);
    const long a = px(*failure_, rx), b = px(*failure_, ry);
    const int c = ink(colour);
    ++version_;
    auto plot4 = [&](long x, long y) {
        const int xi = static_cast<int>(x), yi = static_cast<int>(y);
        plot(cx + xi, cy + yi, c);
        plot(cx - xi, cy + yi, c);
        plot(cx + xi, cy - yi, c);
        plot(cx - xi, cy - yi, c);
    };
    if (a == 0 || b == 0) {
        for (long x = -a; x <= a; ++x) plot(cx + static_cast<int>(x), cy, c);
        for (long y = -b; y <= b; ++y) plot(cx, cy + static_cast<int>(y), c);
        return;
    }
    // The midpoint ellipse, its decision terms scaled by 4 to stay in integers.
    const long long a2 = a * a, b2 = b * b;
    long long x = 0, y = b;
    long long d = 4 * b2 - 4 * a2 * b + a2;
    while (b2 * x < a2 * y) {
        plot4(x, y);
        if (d >= 0) {
            d -= 8 * a2 * (y - 1);
            --y;
        }
        d += 4 * b2 * (2 * x + 3);
        ++x;
    }
    d = b2 * (2 * x + 1) * (2 * x + 1) + 4 * a2 * (y - 1) * (y - 1) - 4 * a2 * b2;
    while (y >= 0) {
        plot4(x, y);
        if (d <= 0) {
            d += 4 * b2 * (2 * x + 2);
            ++x;
        }
        d += 4 * a2 * (3 - 2 * y);
        --y;
    }
}

void Framebuffer::paint(float fx, float fy, int fill, int border) {
    const int sx = px(*failure_, fx), sy = px(*failure_, fy);
    const auto f = static_cast<std::uint8_t>(ink(fill)), bc = static_cast<std::uint8_t>(ink(border));
    if (sx < 0 || sy < 0 || sx >= w_ || sy >= h_ || at(sx, sy) == bc) return;
    ++version_;
    // Scanline fill with its own stack: a whole screen is no deeper than a line.
    std::vector<std::uint8_t> done(px_.size(), 0);
    auto open = [&](int x, int y) {
        auto i = static_cast<std::size_t>(y * w_ + x);
        return !done[i] && px_[i] != bc;
    };
    std::vector<std::pair<int, int>> stack{{sx, sy}};
    while (!stack.empty()) {
        auto [x, y] = stack.back();
        stack.pop_back();
        if (!open(x, y)) continue;
        int l = x, r = x;
        while (l > 0 && open(l - 1, y)) --l;
        while (r + 1 < w_ && open(r + 1, y)) ++r;
        for (int i = l; i <= r; ++i) {
            auto k = static_cast<std::size_t>(y * w_ + i);
            done[k] = 1;
            px_[k] = f;
            touch(i, y);
        }
        for (int ny : {y - 1, y + 1}) {
            if (ny < 0 || ny >= h_) continue;
            bool run = false;
            for (int i = l; i <= r; ++i) {
                bool o = open(i, ny);
                if (o && !run) stack.emplace_back(i, ny);
                run = o;
            }
        }
    }
}

void Framebuffer::locate(int row, int col) {
    if (row < 1 || row > 25 || col < 1 || col > text_cols()) failure_->raise(err::kIllegalCall);
    row_ = row;
    col_ = col;
    if (cursor_on_) ++version_;  // the cursor shows at its new place
}

void Framebuffer::locate(int row, int col, bool cursor_on) {
    locate(row, col);
    if (cursor_on_ != cursor_on) ++version_;
    cursor_on_ = cursor_on;
}

const Font* Framebuffer::font() const {
    const Font* f = mode_ == Mode::High ? fonts_.high : mode_ == Mode::Low ? fonts_.low : nullptr;
    return f && f->height == cell_h() ? f : nullptr;
}

void Framebuffer::require_font() const {
    if (!font()) failure_->raise(err::kIllegalCall);
}

void Framebuffer::cell(int row, int col, std::uint8_t ch, const Font& f) {
    const int x0 = (col - 1) * 8, y0 = (row - 1) * cell_h();
    const int fgc = ink(fg_), bgc = ink(bg_);
    for (int r = 0; r < cell_h(); ++r) {
        const std::uint8_t bits = r < f.height ? f.row(ch, r) : 0;
        for (int c = 0; c < 8; ++c)
            px_[static_cast<std::size_t>((y0 + r) * w_ + x0 + c)] =
                static_cast<std::uint8_t>((bits & (0x80 >> c)) ? fgc : bgc);
    }
    cells_[static_cast<std::size_t>((row - 1) * text_cols() + col - 1)] =
        TextCell{true, ch, static_cast<std::uint8_t>(fgc), static_cast<std::uint8_t>(bgc)};
}

void Framebuffer::print(std::string_view s) {
    require_font();
    const Font& f = *font();
    ++version_;
    for (char ch : s) {
        cell(row_, col_, static_cast<std::uint8_t>(ch), f);
        if (col_ < text_cols()) {
            ++col_;
        } else if (row_ < 25) {
            ++row_;
            col_ = 1;
        }
        // The last cell of row 25 keeps the cursor: the screen never scrolls.
    }
}

}  // namespace tb
