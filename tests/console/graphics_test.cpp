// The graphics primitives against small hand-checked pixel pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "base/cp866.h"
#include "console/errors.h"
#include "console/font.h"
#include "console/graphics.h"
#include "support/fb.h"

namespace {

using tb::operator""_cp;

using tb::Framebuffer;
using tb::Mode;
using Pic = std::vector<std::string>;

Framebuffer fresh(Mode m) {
    Framebuffer fb{tb::builtin_fonts()};
    fb.set_mode(m);
    return fb;
}

int code_of(const std::function<void()>& f) {
    try {
        f();
    } catch (const tb::RuntimeError& e) {
        return e.code;
    }
    return 0;
}

TEST(Graphics, ModesStartClearWithTheirTextColoursAndPalettes) {
    struct Case {
        Mode mode;
        int w, h, fg, bg;
        std::vector<std::pair<int, std::uint32_t>> colours;
    };
    const Case cases[] = {
        {Mode::High,
         640,
         350,
         15,
         0,
         {{0, 0x000000},
          {1, 0x0000AA},
          {6, 0xAA5500},
          {7, 0xAAAAAA},
          {8, 0x555555},
          {12, 0xFF5555},
          {14, 0xFFFF55},
          {15, 0xFFFFFF}}},
        {Mode::Low, 320, 200, 3, 0, {{0, 0x000000}, {1, 0x55FFFF}, {2, 0xFF55FF}, {3, 0xFFFFFF}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.w);
        Framebuffer fb{tb::builtin_fonts()};
        fb.set_mode(Mode::High);
        fb.set_color(4, 1);
        fb.line(0, 0, 100, 100, 9);
        fb.locate(5, 5, true);
        fb.set_mode(c.mode);
        EXPECT_EQ(fb.width(), c.w);
        EXPECT_EQ(fb.height(), c.h);
        EXPECT_EQ(fb.fg(), c.fg);
        EXPECT_EQ(fb.bg(), c.bg);
        EXPECT_FALSE(fb.text_cursor_on());
        EXPECT_EQ(fb.text_row(), 1);
        EXPECT_EQ(fb.text_col(), 1);
        EXPECT_EQ(fb.pixels(), std::vector<std::uint8_t>(static_cast<std::size_t>(c.w * c.h), 0));
        for (auto [colour, rgb] : c.colours) EXPECT_EQ(fb.rgb(colour), rgb) << colour;
    }
}

TEST(Graphics, LinesSetTheClassicPixelsFromEndToEnd) {
    struct Case {
        const char* name;
        float x1, y1, x2, y2;
        Pic expect;  // the 7 x 6 corner of the screen
    };
    const Case cases[] = {
        {"horizontal", 1, 2, 5, 2, {".......", ".......", ".22222.", ".......", ".......", "......."}},
        {"vertical", 3, 1, 3, 4, {".......", "...2...", "...2...", "...2...", "...2...", "......."}},
        {"shallow", 0, 0, 4, 2, {"22.....", "..22...", "....2..", ".......", ".......", "......."}},
        {"shallow reversed", 4, 2, 0, 0, {"22.....", "..22...", "....2..", ".......", ".......", "......."}},
        {"shallow rising", 0, 4, 4, 2, {".......", ".......", "....2..", "..22...", "22.....", "......."}},
        {"steep", 0, 0, 2, 5, {"2......", "2......", ".2.....", ".2.....", "..2....", "..2...."}},
        {"steep reversed", 2, 5, 0, 0, {"2......", "2......", ".2.....", ".2.....", "..2....", "..2...."}},
        {"diagonal", 5, 0, 0, 5, {".....2.", "....2..", "...2...", "..2....", ".2.....", "2......"}},
        {"one point", 3, 3, 3, 3, {".......", ".......", ".......", "...2...", ".......", "......."}},
        // Halves round to even: 0.5 -> 0, 2.5 -> 2, 1.5 -> 2.
        {"rounded", 0.5f, 1.5f, 2.5f, 1.5f, {".......", ".......", "222....", ".......", ".......", "......."}},
        {"rounded up", 0.6f, 0.6f, 3.4f, 0.6f, {".......", ".222...", ".......", ".......", ".......", "......."}},
        {"from off the screen", -3, -3, 2, 2, {"2......", ".2.....", "..2....", ".......", ".......", "......."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Framebuffer fb = fresh(Mode::Low);
        fb.line(c.x1, c.y1, c.x2, c.y2, 2);
        EXPECT_EQ(tbt::picture(fb, 0, 0, 7, 6), c.expect);
    }
}

TEST(Graphics, LinesAreClippedAtTheScreenEdge) {
    // The low grid's vertical lines run to y = 200, one row below the screen.
    Framebuffer fb = fresh(Mode::Low);
    fb.line(10, 0, 10, 200, 2);
    for (int y = 0; y < 200; ++y) ASSERT_EQ(fb.at(10, y), 2) << y;
    std::size_t lit = 0;
    for (auto p : fb.pixels()) lit += p != 0;
    EXPECT_EQ(lit, 200u);

    // A line wholly outside leaves the screen as it was.
    Framebuffer out = fresh(Mode::High);
    out.line(-50, 400, 700, 380, 3);
    out.line(700, -5, 900, 200, 3);
    EXPECT_EQ(out.pixels(), fresh(Mode::High).pixels());

    // Past the 16-bit range of the graphics statements: an overflow.
    EXPECT_EQ(code_of([&] { out.line(0, 0, 40000, 0, 1); }), tb::err::kOverflow);
}

TEST(Graphics, LineWithoutColourTakesTheTextColour) {
    Framebuffer fb = fresh(Mode::High);
    fb.set_color(13, 0);
    fb.line(0, 0, 3, 0);
    fb.pset(0, 1);
    EXPECT_EQ(tbt::picture(fb, 0, 0, 5, 2), (Pic{"dddd.", "d...."}));
}

TEST(Graphics, SmallCircleIsTheClassicMidpointCircle) {
    Framebuffer fb = fresh(Mode::Low);
    fb.circle(3, 3, 3, 1, 1.0f);
    EXPECT_EQ(tbt::picture(fb, 0, 0, 8, 8),
              (Pic{"..111...", ".1...1..", "1.....1.", "1.....1.", "1.....1.", ".1...1..", "..111...", "........"}));
}

TEST(Graphics, CircleExtremesFollowTheAspectRatio) {
    struct Case {
        const char* name;
        Mode mode;
        float r, aspect;
        int rx, ry;
    };
    const Case cases[] = {
        {"high, own ratio 0.729", Mode::High, 20, -1, 20, 15},  // 14.58
        {"high, ball", Mode::High, 15, -1, 15, 11},             // 10.94
        {"high, title ellipse", Mode::High, 160, 0.15f, 160, 24},
        {"low, own ratio 0.833", Mode::Low, 12, -1, 12, 10},
        {"low, ball", Mode::Low, 7, -1, 7, 6},                  // 5.83
        {"low, title ellipse", Mode::Low, 130, 0.23f, 130, 30},  // 29.9
        {"aspect 0.5", Mode::Low, 10, 0.5f, 10, 5},
        {"aspect above 1 keeps r upright", Mode::Low, 10, 2.0f, 5, 10},
        {"aspect 1", Mode::High, 9, 1.0f, 9, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Framebuffer fb = fresh(c.mode);
        const int cx = fb.width() / 2, cy = fb.height() / 2;
        fb.circle(static_cast<float>(cx), static_cast<float>(cy), c.r, 3, c.aspect);
        EXPECT_EQ(fb.at(cx - c.rx, cy), 3);
        EXPECT_EQ(fb.at(cx + c.rx, cy), 3);
        EXPECT_EQ(fb.at(cx, cy - c.ry), 3);
        EXPECT_EQ(fb.at(cx, cy + c.ry), 3);
        int x0 = fb.width(), x1 = -1, y0 = fb.height(), y1 = -1;
        for (int y = 0; y < fb.height(); ++y)
            for (int x = 0; x < fb.width(); ++x)
                if (fb.at(x, y)) {
                    x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
                }
        EXPECT_EQ(x0, cx - c.rx);
        EXPECT_EQ(x1, cx + c.rx);
        EXPECT_EQ(y0, cy - c.ry);
        EXPECT_EQ(y1, cy + c.ry);
        // The outline is closed: a fill from the centre stays inside it.
        fb.paint(static_cast<float>(cx), static_cast<float>(cy), 3, 3);
        EXPECT_EQ(fb.at(cx - c.rx - 1, cy), 0);
        EXPECT_EQ(fb.at(cx, cy - c.ry - 1), 0);
        EXPECT_EQ(fb.at(0, 0), 0);
        EXPECT_EQ(fb.at(cx + c.rx / 2, cy + c.ry / 2), 3);
    }
}

TEST(Graphics, FillStopsAtItsBorderAndPaintsOverOtherColours) {
    // A box of colour 2 with a stray colour 1 inside and one outside.
    auto boxed = [] {
        Framebuffer fb = fresh(Mode::Low);
        fb.line(1, 1, 6, 1, 2);
        fb.line(6, 1, 6, 5, 2);
        fb.line(6, 5, 1, 5, 2);
        fb.line(1, 5, 1, 1, 2);
        fb.pset(3, 3, 1);
        fb.pset(8, 3, 1);
        return fb;
    };
    struct Case {
        const char* name;
        float x, y;
        int fill, border;
        Pic expect;
    };
    const Case cases[] = {
        {"fill in the border colour",
         2,
         2,
         2,
         2,
         {".........", ".222222..", ".222222..", ".222222.1", ".222222..", ".222222..", "........."}},
        {"fill in another colour",
         4,
         4,
         3,
         2,
         {".........", ".222222..", ".233332..", ".233332.1", ".233332..", ".222222..", "........."}},
        {"starting on the border paints nothing",
         1,
         3,
         3,
         2,
         {".........", ".222222..", ".2....2..", ".2.1..2.1", ".2....2..", ".222222..", "........."}},
        {"starting on the stray colour inside",
         3,
         3,
         3,
         2,
         {".........", ".222222..", ".233332..", ".233332.1", ".233332..", ".222222..", "........."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Framebuffer fb = boxed();
        fb.paint(c.x, c.y, c.fill, c.border);
        EXPECT_EQ(tbt::picture(fb, 0, 0, 9, 7), c.expect);
        EXPECT_EQ(fb.at(20, 20), 0);  // the outside stays untouched
    }
}

TEST(Graphics, FillDoesNotSlipThroughADiagonalBorder) {
    Framebuffer fb = fresh(Mode::Low);
    fb.circle(3, 3, 3, 1, 1.0f);
    fb.paint(3, 3, 1, 1);
    EXPECT_EQ(tbt::picture(fb, 0, 0, 8, 8),
              (Pic{"..111...", ".11111..", "1111111.", "1111111.", "1111111.", ".11111..", "..111...", "........"}));
}

TEST(Graphics, FillOfTheWholeScreen) {
    // A region as large as the screen, full of other colours, needs no deep stack.
    Framebuffer fb = fresh(Mode::High);
    for (int x = 0; x < 640; x += 3) fb.line(static_cast<float>(x), 0, static_cast<float>(x) + 40, 349, 5);
    fb.paint(320, 175, 9, 9);
    EXPECT_EQ(fb.pixels(), std::vector<std::uint8_t>(640 * 350, 9));
}

// The Cyrillic capital Т of the two console fonts, as they stand in the fonts.
const Pic kTe14 = {"........", "........", "........", ".######.", ".######.", ".#.##.#.", "...##...",
                   "...##...", "...##...", "...##...", "...##...", "..####..", "........", "........"};
const Pic kTe8 = {".######.", ".######.", ".#.##.#.", "...##...", "...##...", "...##...", "..####..", "........"};

TEST(Graphics, TextPaintsTheWholeCell) {
    struct Case {
        Mode mode;
        int row, col, fg, bg;
        const Pic& glyph;
    };
    const Case cases[] = {
        {Mode::High, 2, 3, 14, 1, kTe14},
        {Mode::Low, 4, 40, 3, 0, kTe8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.glyph.size());
        Framebuffer fb = fresh(c.mode);
        fb.paint(0, 0, 2, 2);  // the whole screen in colour 2 under the text
        fb.set_color(c.fg, c.bg);
        fb.locate(c.row, c.col);
        fb.print("Т"_cp);
        const int h = fb.cell_h(), x0 = (c.col - 1) * 8, y0 = (c.row - 1) * h;
        Pic expect;
        const char fgc = "0123456789abcdef"[c.fg], bgc = c.bg ? "0123456789abcdef"[c.bg] : '.';
        for (const std::string& line : c.glyph) {
            std::string r;
            for (char p : line) r += p == '#' ? fgc : bgc;
            expect.push_back(r);
        }
        EXPECT_EQ(tbt::picture(fb, x0, y0, 8, h), expect);
        // The cells around are left alone.
        EXPECT_EQ(fb.at(x0 - 1, y0), 2);
        EXPECT_EQ(fb.at(x0, y0 - 1), 2);
        EXPECT_EQ(fb.at(x0, y0 + h), 2);
    }
}

TEST(Graphics, TextWrapsAtTheRowEndAndNeverScrolls) {
    Framebuffer fb = fresh(Mode::Low);
    fb.locate(1, 40);
    fb.print("AB");
    EXPECT_TRUE(tbt::cell_shows(fb, 1, 40, 'A', 3, 0));
    EXPECT_TRUE(tbt::cell_shows(fb, 2, 1, 'B', 3, 0));
    EXPECT_EQ(fb.text_row(), 2);
    EXPECT_EQ(fb.text_col(), 2);

    Framebuffer last = fresh(Mode::High);
    last.set_color(12, 0);
    last.locate(24, 1);
    last.print("X");
    last.locate(25, 79);
    last.print("abc");
    EXPECT_TRUE(tbt::cell_shows(last, 25, 79, 'a', 12, 0));
    EXPECT_TRUE(tbt::cell_shows(last, 25, 80, 'c', 12, 0));  // the last cell takes what follows
    EXPECT_TRUE(tbt::cell_shows(last, 24, 1, 'X', 12, 0));   // nothing moved up
    EXPECT_EQ(last.text_row(), 25);
    EXPECT_EQ(last.text_col(), 80);
}

TEST(Graphics, TextCellsOutsideTheScreenAreError5) {
    struct Case {
        Mode mode;
        int row, col, code;
    };
    const Case cases[] = {
        {Mode::High, 25, 80, 0}, {Mode::High, 26, 1, 5}, {Mode::High, 0, 1, 5}, {Mode::High, 1, 81, 5},
        {Mode::Low, 25, 40, 0},  {Mode::Low, 1, 41, 5},  {Mode::Low, 1, 0, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.row) + "," + std::to_string(c.col));
        Framebuffer fb = fresh(c.mode);
        EXPECT_EQ(code_of([&] { fb.locate(c.row, c.col); }), c.code);
    }
}

TEST(Graphics, CursorIsSwitchedOnlyWhenAsked) {
    Framebuffer fb = fresh(Mode::Low);
    fb.locate(13, 6, true);
    fb.print("x");
    fb.locate(6, 13);
    EXPECT_TRUE(fb.text_cursor_on());
    fb.locate(1, 1, false);
    EXPECT_FALSE(fb.text_cursor_on());
}

}  // namespace
