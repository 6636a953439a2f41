// Not built yet: the framebuffer keeps its mode and size only.
#include "console/graphics.h"

namespace tb {
void Framebuffer::set_mode(Mode m) {
    mode_ = m;
    w_ = m == Mode::High ? 640 : m == Mode::Low ? 320 : 0;
    h_ = m == Mode::High ? 350 : m == Mode::Low ? 200 : 0;
    px_.assign(static_cast<std::size_t>(w_ * h_), 0);
    ++version_;
}
std::uint8_t Framebuffer::at(int x, int y) const {
    return x >= 0 && y >= 0 && x < w_ && y < h_ ? px_[static_cast<std::size_t>(y * w_ + x)] : 0;
}
std::uint32_t Framebuffer::rgb(int) const { return 0; }
void Framebuffer::set_color(int fg, int bg) { fg_ = fg; if (bg >= 0) bg_ = bg; }
void Framebuffer::cls() {}
void Framebuffer::pset(float, float, int) {}
void Framebuffer::line(float, float, float, float, int) {}
void Framebuffer::circle(float, float, float, int, float) {}
void Framebuffer::paint(float, float, int, int) {}
void Framebuffer::locate(int row, int col, bool on) { row_ = row; col_ = col; cursor_on_ = on; }
void Framebuffer::print(std::string_view) {}
void Framebuffer::plot(int, int, int) {}
}  // namespace tb
