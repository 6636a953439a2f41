// A graphics frame in symbols, sent cell by cell: of each frame only the cells
// that differ from what the terminal shows go out, each colour change as one
// change of both colours, through the text pages' colour encoding.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "console/terminal/capabilities.h"
#include "console/terminal/placement.h"

namespace tb {

// One cell of a frame: its character and the PC colours it is drawn in.
struct SymbolCell {
    char32_t ch = 0;
    int fg = -1, bg = -1;
    bool operator==(const SymbolCell&) const = default;
};

class FrameCells {
public:
    // Characters go out in the record's character set, colours at its depth.
    explicit FrameCells(const Capabilities& caps) : caps_(caps) {}

    // A frame on the cells of p; placed elsewhere than the last, it is sent whole.
    void start(const Placement& p);
    void put(int row, int col, const SymbolCell& c);  // 0-based in the placement
    // The frame's bytes, ending in the default colours; "" when nothing changed.
    std::string take();
    // The terminal's screen was cleared: the next frame is sent whole.
    void forget() { shown_.clear(); }

private:
    std::string parameter(int c, bool fg);  // of a colour change to PC colour c

    const Capabilities& caps_;
    std::vector<SymbolCell> shown_;  // what the terminal shows of the placed cells
    Placement at_;
    std::string out_;
    int row_ = -1, col_ = -1, fg_ = -1, bg_ = -1;  // the terminal's cursor and colours in this frame
    std::array<std::array<std::string, 16>, 2> params_;  // text colours, then backgrounds
    ColourDepth params_depth_ = ColourDepth::None;
    bool params_ready_ = false;
};

}  // namespace tb
