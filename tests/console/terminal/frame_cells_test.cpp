// Symbol frames cell by cell: what the emulator shows after each frame is the
// frame, whatever the cells before it, while a blank's text colour (which
// shows nowhere) costs no colour change.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "base/cp866.h"
#include "console/terminal/capabilities.h"
#include "console/terminal/frame_cells.h"
#include "console/terminal/palette.h"
#include "support/pty.h"

namespace {

using tb::SymbolCell;

tb::Capabilities caps_256() {
    tb::Capabilities caps;
    caps.colours = 256;
    caps.last_cell = true;
    return caps;
}

std::size_t count(const std::string& s, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
    return n;
}

// The frames, each sent through one FrameCells onto one emulator; every cell
// is compared after each frame: its character, its background, and the text
// colour of every cell that is not a blank.
void expect_shown(const std::vector<std::vector<SymbolCell>>& frames, const tb::Placement& at) {
    const tb::Capabilities caps = caps_256();
    tb::FrameCells cells(caps);
    tbt::VtScreen screen(25, 80);
    for (std::size_t f = 0; f < frames.size(); ++f) {
        SCOPED_TRACE("frame " + std::to_string(f));
        cells.start(at);
        for (int r = 0; r < at.rows; ++r)
            for (int c = 0; c < at.cols; ++c) cells.put(r, c, frames[f][static_cast<std::size_t>(r * at.cols + c)]);
        screen.feed(cells.take());
        for (int r = 0; r < at.rows; ++r)
            for (int c = 0; c < at.cols; ++c) {
                const SymbolCell& want = frames[f][static_cast<std::size_t>(r * at.cols + c)];
                const tbt::PtyCell got = screen.cell(at.top + r + 1, at.left + c + 1);
                SCOPED_TRACE("row " + std::to_string(r) + " col " + std::to_string(c));
                ASSERT_EQ(got.ch, want.ch);
                ASSERT_EQ(got.bg_index, tb::xterm256_index(want.bg));
                if (want.ch != U' ') {
                    ASSERT_EQ(got.fg_index, tb::xterm256_index(want.fg));
                }
            }
    }
}

TEST(FrameCells, ARowOfLinesBetweenBlanksIsOneColourChange) {
    if (!tbt::PtyProgram::has_screen()) GTEST_SKIP() << "built without libvterm";
    // The title's first frame: green lines up and down on black, each blank
    // of the symbol grid coloured black on black.
    const tb::Placement at{0, 0, 1, 80};
    std::vector<SymbolCell> row;
    for (int c = 0; c < 80; ++c) row.push_back(c % 3 == 0 ? SymbolCell{U'│', 2, 0} : SymbolCell{U' ', 0, 0});
    const tb::Capabilities caps = caps_256();
    tb::FrameCells cells(caps);
    cells.start(at);
    for (int c = 0; c < 80; ++c) cells.put(0, c, row[static_cast<std::size_t>(c)]);
    const std::string out = cells.take();
    EXPECT_EQ(count(out, "m"), 2u) << "one change of both colours and the reset at the end";
    expect_shown({row}, at);
}

TEST(FrameCells, EveryFrameShowsAsPutWhateverCameBefore) {
    if (!tbt::PtyProgram::has_screen()) GTEST_SKIP() << "built without libvterm";
    // Random frames of few characters and colours, placed off the origin:
    // blanks of every text colour between letters and lines of every colour,
    // so that a kept text colour meets each next cell.
    const tb::Placement at{2, 3, 6, 20};
    std::mt19937 rng(7);
    const char32_t kChars[] = {U' ', U' ', U' ', U'│', U'─', U'▀', U'A'};
    std::vector<std::vector<SymbolCell>> frames;
    std::vector<SymbolCell> f(static_cast<std::size_t>(at.rows * at.cols), SymbolCell{U' ', 0, 0});
    for (int n = 0; n < 40; ++n) {
        // Each frame changes some of the cells of the one before.
        for (int k = 0; k < 30; ++k) {
            SymbolCell& c = f[rng() % f.size()];
            c = SymbolCell{kChars[rng() % std::size(kChars)], static_cast<int>(rng() % 16),
                           static_cast<int>(rng() % 16)};
        }
        frames.push_back(f);
    }
    expect_shown(frames, at);
}

}  // namespace
