// The graphics modes in a terminal: the framebuffer drawn through libchafa,
// as pixels where the terminal has a pixel protocol, else as coloured symbols.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "console/graphics.h"

namespace tb {

enum class PixelProtocol { None, Sixel, Kitty, Iterm2 };

// What the terminal can show.
struct TermProfile {
    int colours = 8;      // colours its description gives (0: none)
    bool truecolor = false;
    PixelProtocol pixels = PixelProtocol::None;
    bool operator==(const TermProfile&) const = default;
};

// Decides from the environment (getenv-like lookup), the colours of the
// terminal description, its RGB flag and whether a device-attributes answer
// named sixel graphics. Inside tmux or screen only what the multiplexer
// itself answered counts: the outer terminal's variables are inherited there.
TermProfile detect_profile(const std::function<const char*(const char*)>& env, int terminfo_colours,
                           bool rgb_flag, bool da_sixel);

// The 640x350 mode is legible with pixels or with at least 256 colours.
bool shows_high_mode(const TermProfile& p);

// Where the picture goes: a 4:3 screen as large as fits in the cells given,
// centred. Cell sizes in pixels (0 when unknown: a cell twice as high as wide).
struct Placement {
    int top = 0, left = 0, rows = 0, cols = 0;  // cells, 0-based origin
    bool operator==(const Placement&) const = default;
};
Placement fit_screen(int term_rows, int term_cols, int cell_w, int cell_h);

class ChafaDisplay {
public:
    explicit ChafaDisplay(TermProfile profile);
    ~ChafaDisplay();
    ChafaDisplay(const ChafaDisplay&) = delete;
    ChafaDisplay& operator=(const ChafaDisplay&) = delete;

    const TermProfile& profile() const { return profile_; }
    // The bytes that draw fb on a terminal of rows x cols cells, each cell
    // cell_w x cell_h pixels (0 when unknown). Ends in the default colours.
    std::string render(const Framebuffer& fb, int rows, int cols, int cell_w, int cell_h);
    // The same for a picture of w x h colour indices and its 16-colour palette (0xRRGGBB).
    std::string render(const std::uint8_t* indices, int w, int h, const std::uint32_t* palette, int rows, int cols,
                       int cell_w, int cell_h);
    // Least time between two frames.
    double frame_interval() const;

private:
    void reconfigure(const Placement& p, int cell_w, int cell_h);
    TermProfile profile_;
    struct Impl;
    Impl* impl_;
};

}  // namespace tb
