// The cell writer against a real terminal emulator: whatever sequence of pages
// it is given, the emulator ends up showing the last one, in its colours, with
// whatever the terminal offers; a change costs what its shortest form costs,
// and erasures go out only where the terminal has them and they are shorter.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "base/cp866.h"
#include "console/terminal/cell_writer.h"
#include "console/terminal/palette.h"
#include "screen_update.h"
#include "support/pty.h"

namespace {

using tb::Cell;
using tb::CellWriter;
using tb::ColourDepth;
using tb::kCols;
using tb::kRows;
using tb::Page;
using tb::TextForms;

// Everything xterm-256color offers.
TextForms all_forms() {
    TextForms f;
    f.hpa = f.vpa = f.cuf = f.cub = f.cuu = f.cud = f.bs = f.cr = f.cup = true;
    f.ech = f.el = f.bce = f.rep = f.autowrap = true;
    return f;
}

tb::CursorTo ansi_cup() {
    return [](int r, int c) { return "\x1b[" + std::to_string(r + 1) + ';' + std::to_string(c + 1) + 'H'; };
}

// What a cell of the page must look like on the emulator at this depth.
void expect_cell(const tbt::PtyCell& got, Cell want, ColourDepth depth, int row, int col) {
    SCOPED_TRACE("row " + std::to_string(row) + " col " + std::to_string(col));
    std::string glyph;
    tb::append_utf8(glyph, tb::kCp866[want.ch]);
    const bool blank = want.ch == 0 || want.ch == ' ' || want.ch == 0xFF;
    if (blank) {
        EXPECT_TRUE(got.text == " " || got.text == "\u00A0") << got.text;
    } else {
        EXPECT_EQ(got.text, glyph);
    }
    const int f = want.attr & 15, b = (want.attr >> 4) & 7;
    switch (depth) {
        case ColourDepth::X256:
            EXPECT_EQ(got.bg_index, tb::xterm256_index(b));
            EXPECT_EQ(got.fg_index, tb::xterm256_index(f));
            break;
        case ColourDepth::Ansi16:
            EXPECT_EQ(got.bg_index, tb::ansi_index(b));
            EXPECT_EQ(got.fg_index, tb::ansi_index(f));
            break;
        case ColourDepth::Ansi8:
            EXPECT_EQ(got.bg_index, tb::ansi_index(b));
            EXPECT_EQ(got.fg_index, tb::ansi_index(f) & 7);
            EXPECT_EQ(got.bold, f >= 8);
            break;
        case ColourDepth::Direct: {
            auto rgb = [](int c) {
                std::uint32_t v = tb::kPcRgb[static_cast<std::size_t>(c)];
                return tbt::Rgb{static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8),
                                static_cast<std::uint8_t>(v)};
            };
            EXPECT_EQ(got.bg, rgb(b));
            EXPECT_EQ(got.fg, rgb(f));
            break;
        }
        case ColourDepth::None: EXPECT_EQ(got.bold, f >= 8); break;
    }
}

// Pages that look like the program's: windows of one colour with text, runs
// of one character (frames, blanks), a few scattered changes between one page
// and the next.
// Colours: any of the 256 attributes, or (like a screen of the program) six.
Page random_page(std::mt19937& rng, const Page& from, int changes, bool few_colours) {
    Page p = from;
    std::uniform_int_distribution<int> pos(0, kRows * kCols - 1), len(1, 30), kind(0, 3);
    const std::uint8_t chars[] = {' ', 'A', 0xAE, 0xE0, 0xCD, 0xBA, 0xDB, 0, 0xFF, '7', 0x18};
    const std::uint8_t six[] = {0x31, 0x75, 0x70, 0x30, 0x4F, 0x0F};
    std::uniform_int_distribution<int> pick(0, static_cast<int>(sizeof chars) - 1), attr(0, 255), some(0, 5);
    for (int k = 0; k < changes; ++k) {
        int at = pos(rng), n = len(rng);
        auto a = few_colours ? six[some(rng)] : static_cast<std::uint8_t>(attr(rng));
        const bool run = kind(rng) == 0;
        const std::uint8_t same = chars[pick(rng)];
        for (int i = at; i < at + n && i < kRows * kCols; ++i)
            p[static_cast<std::size_t>(i)] = Cell{run ? same : chars[pick(rng)], a};
    }
    return p;
}

// The emulator's screen as the least of an update takes it.
tbb::Screen as_screen(const tbt::VtScreen& vt) {
    tbb::Screen s(vt.rows(), vt.cols());
    auto pen = [](const tbt::PtyCell& c) {
        auto colour = [](bool dflt, int index, tbt::Rgb rgb) {
            return dflt ? -1 : index >= 0 ? index : 256 + (rgb.r << 16) + (rgb.g << 8) + rgb.b;
        };
        return tbb::Pen{colour(c.fg_default, c.fg_index, c.fg), colour(c.bg_default, c.bg_index, c.bg), c.bold,
                        c.reverse};
    };
    for (int r = 1; r <= vt.rows(); ++r)
        for (int c = 1; c <= vt.cols(); ++c) {
            const tbt::PtyCell cell = vt.cell(r, c);
            s.at(r, c) = {cell.text == "\u00A0" ? cell.text : std::string(cell.text), pen(cell)};
        }
    const auto [row, col] = vt.cursor();
    s.cursor_row = row;
    s.cursor_col = col >= vt.cols() ? vt.cols() + 1 : col;
    s.pen = pen(vt.pen());
    return s;
}

TEST(CellWriter, EmulatorShowsEveryPageOfARandomRunAtEveryDepthAndWithEveryForm) {
    struct Case {
        const char* name;
        ColourDepth depth;
        TextForms forms;
        bool few_colours = false;  // and each update checked against the least that would do
    };
    TextForms no_bce = all_forms();
    no_bce.bce = false;
    TextForms bare;  // the absolute move alone
    bare.cup = true;
    TextForms own_cup = all_forms();
    own_cup.cup = false;  // the description's own string
    const Case cases[] = {
        {"256 colours, all forms", ColourDepth::X256, all_forms()},
        {"256 colours, all forms, six colours on the screen", ColourDepth::X256, all_forms(), true},
        {"16 colours, all forms", ColourDepth::Ansi16, all_forms()},
        {"8 colours, all forms", ColourDepth::Ansi8, all_forms()},
        {"direct colour, all forms", ColourDepth::Direct, all_forms()},
        {"no colours, all forms", ColourDepth::None, all_forms()},
        {"256 colours, no background colour erase", ColourDepth::X256, no_bce},
        {"no colours, no background colour erase", ColourDepth::None, no_bce},
        {"256 colours, nothing but the absolute move", ColourDepth::X256, bare},
        {"256 colours, the description's own absolute move", ColourDepth::X256, own_cup},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        tbt::VtScreen vt(kRows, kCols);
        CellWriter w(k.depth, k.forms, ansi_cup(), true);
        std::mt19937 rng(7 + static_cast<unsigned>(k.depth));
        Page page{};
        for (int step = 0; step < 40; ++step) {
            page = random_page(rng, page, step == 0 ? 200 : 1 + step % 7, k.few_colours);
            std::string out;
            if (step == 20) {
                // Something else drew: the writer starts again from nothing.
                vt.feed("\x1b[0m\x1b[2J");
                w.screen_unknown();
            }
            const tbb::Screen before = as_screen(vt);
            w.update(page, out);
            vt.feed(out);
            if (k.few_colours && step % 8 == 3) {
                // No update is shorter than the least that would do. The least
                // is an exhaustive search and takes long: every eighth step.
                EXPECT_GE(out.size(), tbb::update_bytes(before, as_screen(vt))) << "step " << step;
            }
        }
        for (int r = 1; r <= kRows; ++r)
            for (int c = 1; c <= kCols; ++c)
                expect_cell(vt.cell(r, c), page[static_cast<std::size_t>((r - 1) * kCols + c - 1)], k.depth, r, c);
        if (HasFailure()) return;
    }
}

// The forms an output uses: the final byte of each control sequence, and
// backspace, carriage return and line feed.
std::string forms_used(const std::string& out) {
    std::string used;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const char ch = out[i];
        if (ch == '\b' || ch == '\r' || ch == '\n') {
            used += ch;
        } else if (ch == '\x1b' && i + 1 < out.size() && out[i + 1] == '[') {
            std::size_t j = i + 2;
            while (j < out.size() && ((out[j] >= '0' && out[j] <= '9') || out[j] == ';')) ++j;
            if (j < out.size()) used += out[j];
            i = j;
        }
    }
    return used;
}

// The emulator shows the page, glyph and colours of every cell, at 256 colours.
::testing::AssertionResult shows(const tbt::VtScreen& vt, const Page& page) {
    for (int r = 1; r <= kRows; ++r)
        for (int c = 1; c <= kCols; ++c) {
            const Cell want = page[static_cast<std::size_t>((r - 1) * kCols + c - 1)];
            const tbt::PtyCell got = vt.cell(r, c);
            std::string glyph;
            tb::append_utf8(glyph, tb::kCp866[want.ch]);
            const bool blank = want.ch == 0 || want.ch == ' ' || want.ch == 0xFF;
            const bool text_ok = blank ? got.text == " " || got.text == "\u00A0" : got.text == glyph;
            const bool bg_ok = got.bg_index == tb::xterm256_index((want.attr >> 4) & 7);
            const bool fg_ok = blank || got.fg_index == tb::xterm256_index(want.attr & 15);
            if (!text_ok || !bg_ok || !fg_ok)
                return ::testing::AssertionFailure() << "row " << r << " col " << c << ": got '" << got.text << "' "
                                                     << got.fg_index << " on " << got.bg_index;
        }
    return ::testing::AssertionSuccess();
}

// A form the terminal does not offer is never sent, and without it the
// emulator still shows every page. Each run starts from screens the writer
// left and from states it did not make: the cursor moved and the colours
// changed by someone else (then it knows neither), or the screen cleared.
TEST(CellWriter, EachFormOnlyWhereTheTerminalOffersIt) {
    struct Case {
        const char* name;
        bool TextForms::* form;
        const char* never;      // what the output then never holds
        const char* also = "";  // and what it then holds in its place
    };
    const Case cases[] = {
        {"no column move", &TextForms::hpa, "G"},
        {"no row move", &TextForms::vpa, "d"},
        {"no move right", &TextForms::cuf, "C"},
        {"no move left", &TextForms::cub, "D"},
        {"no move up", &TextForms::cuu, "A"},
        {"no move down", &TextForms::cud, "B"},
        {"no backspace", &TextForms::bs, "\b"},
        {"no carriage return", &TextForms::cr, "\r\n"},
        {"no repeat", &TextForms::rep, "b", "X"},
        {"no character erasure", &TextForms::ech, "X"},
        {"no erasure to the row's end", &TextForms::el, "K"},
        // Without background colour erase an erasure leaves the default
        // colours, which no cell of these pages has.
        {"no background colour erase", &TextForms::bce, "XK"},
        {"no wrap onto the next row", &TextForms::autowrap, ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TextForms forms = all_forms();
        forms.*k.form = false;
        CellWriter w(ColourDepth::X256, forms, ansi_cup(), true);
        tbt::VtScreen vt(kRows, kCols);
        if (!forms.autowrap) vt.feed("\x1b[?7l");
        std::mt19937 rng(2024);
        std::uniform_int_distribution<int> row(1, kRows), col(1, kCols), colour(0, 255), what(0, 9);
        Page page{};
        std::string all;
        for (int step = 0; step < 60; ++step) {
            page = random_page(rng, page, step == 0 ? 200 : 1 + step % 9, step % 2 == 0);
            const int upset = what(rng);
            if (upset == 0) {
                vt.feed("\x1b[" + std::to_string(row(rng)) + ";" + std::to_string(col(rng)) + "H\x1b[38;5;" +
                        std::to_string(colour(rng)) + ";48;5;" + std::to_string(colour(rng)) + "m");
                w.state_unknown();
            } else if (upset == 1) {
                vt.feed("\x1b[0m\x1b[2J");
                w.screen_unknown();
            }
            std::string out;
            w.update(page, out);
            vt.feed(out);
            all += out;
            ASSERT_TRUE(shows(vt, page)) << "step " << step;
        }
        const std::string used = forms_used(all);
        for (const char* f = k.never; *f; ++f) EXPECT_EQ(used.find(*f), std::string::npos) << "sent " << *f;
        for (const char* f = k.also; *f; ++f) EXPECT_NE(used.find(*f), std::string::npos) << "never sent " << *f;
        if (std::string(k.never) == "\r\n") {
            EXPECT_EQ(used.find('\n'), std::string::npos);
        }
    }
    // With every form the run uses each of them somewhere (but the move up,
    // which only brings the cursor back to where it is shown, and the
    // erasure of characters, which a repeat does as well where there is one).
    CellWriter w(ColourDepth::X256, all_forms(), ansi_cup(), true);
    std::mt19937 rng(2024);
    Page page{};
    std::string all;
    for (int step = 0; step < 60; ++step) {
        page = random_page(rng, page, step == 0 ? 200 : 1 + step % 9, step % 2 == 0);
        w.update(page, all);
    }
    for (char f : std::string("GdCDBbK\b\r")) EXPECT_NE(forms_used(all).find(f), std::string::npos) << f;
}

// The bytes of small changes: each the shortest form the terminal offers.
TEST(CellWriter, EachChangeInItsShortestForm) {
    struct Case {
        const char* what;
        void (*change)(Page&);
        std::string bytes;
        TextForms forms = all_forms();
    };
    auto at = [](Page& p, int row, int col) -> Cell& {
        return p[static_cast<std::size_t>((row - 1) * kCols + col - 1)];
    };
    static auto put = [at](Page& p, int row, int col, const char* s, std::uint8_t attr) {
        for (; *s; ++s) at(p, row, col++) = Cell{static_cast<std::uint8_t>(*s), attr};
    };
    TextForms no_erase = all_forms();
    no_erase.el = no_erase.ech = false;
    TextForms no_bce = all_forms();
    no_bce.bce = false;
    TextForms no_rep = all_forms();
    no_rep.rep = false;
    // Every case starts from a screen of 'x' in 0x1E with the cursor after
    // row 10, column 40 (the last cell written) and that colour set.
    const Case cases[] = {
        {"the cell right after the cursor: the glyph alone", [](Page& p) { put(p, 10, 41, "B", 0x1E); }, "B"},
        {"two cells on: the cell between written again", [](Page& p) { put(p, 10, 42, "C", 0x1E); }, "xC"},
        {"far along the row: a move to the column", [](Page& p) { put(p, 10, 70, "D", 0x1E); }, "\x1b[70GD"},
        {"back on the row: a backspace", [](Page& p) { put(p, 10, 40, "E", 0x1E); }, "\bE"},
        {"the row below, same column: one down", [](Page& p) { put(p, 11, 41, "F", 0x1E); }, "\x1b[BF"},
        {"the start of the next row: CR LF", [](Page& p) { put(p, 11, 1, "G", 0x1E); }, "\r\nG"},
        {"row 1, column 1: home", [](Page& p) { put(p, 1, 1, "H", 0x1E); }, "\x1b[HH"},
        {"another row and column", [](Page& p) { put(p, 20, 5, "I", 0x1E); }, "\x1b[20;5HI"},
        {"new text colour only", [](Page& p) { put(p, 10, 41, "J", 0x1F); }, "\x1b[38;5;231mJ"},
        {"a run of one character: the character and REP", [](Page& p) { put(p, 10, 41, "==========", 0x1E); },
         "=\x1b[9b"},
        {"without REP the run is written", [](Page& p) { put(p, 10, 41, "=====", 0x1E); }, "=====", no_rep},
        {"blanks to the end of the row: EL", [](Page& p) { put(p, 10, 41, std::string(40, ' ').c_str(), 0x1E); },
         "\x1b[K"},
        {"without erasures: a blank and REP", [](Page& p) { put(p, 10, 41, std::string(40, ' ').c_str(), 0x1E); },
         " \x1b[39b", no_erase},
        // Without background colour erase an erasure would leave the default
        // colours, which no cell of the page has.
        {"no background colour erase: no erasure", [](Page& p) { put(p, 10, 41, std::string(40, ' ').c_str(), 0x1E); },
         " \x1b[39b", no_bce},
        // Blanks in the middle, where the terminal cannot repeat: ECH and a move past them.
        {"blanks in the middle without REP: ECH",
         [](Page& p) {
             put(p, 10, 41, std::string(20, ' ').c_str(), 0x1E);
             put(p, 10, 61, "K", 0x1E);
         },
         "\x1b[20X\x1b[61GK", no_rep},
        {"a blank tail in another colour: its colour, then EL",
         [](Page& p) { put(p, 10, 41, std::string(40, ' ').c_str(), 0x4E); }, "\x1b[48;5;124m\x1b[K"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        CellWriter w(ColourDepth::X256, k.forms, ansi_cup(), true);
        tbt::VtScreen vt(kRows, kCols);
        Page p{};
        for (auto& c : p) c = Cell{'x', 0x1E};
        std::string out;
        w.update(p, out);
        at(p, 10, 40) = Cell{'A', 0x1E};
        w.update(p, out);
        vt.feed(out);
        ASSERT_EQ(vt.cursor(), std::make_pair(10, 41));
        k.change(p);
        out.clear();
        w.update(p, out);
        EXPECT_EQ(out, k.bytes);
        vt.feed(out);
        for (int r = 1; r <= kRows; ++r)
            for (int c = 1; c <= kCols; ++c) expect_cell(vt.cell(r, c), at(p, r, c), ColourDepth::X256, r, c);
    }
}

TEST(CellWriter, CursorShownWhereAsked) {
    CellWriter w(ColourDepth::X256, all_forms(), ansi_cup(), true);
    Page p{};
    for (auto& c : p) c = Cell{' ', 0x31};
    std::string out;
    w.update(p, out, std::bitset<kRows>().set(), 5, 10);
    tbt::VtScreen vt(kRows, kCols);
    vt.feed(out);
    EXPECT_EQ(vt.cursor(), std::make_pair(5, 10));
    // A letter typed at the cursor: the letter alone, the cursor after it.
    p[static_cast<std::size_t>(4 * kCols + 9)] = Cell{0xA0, 0x31};
    out.clear();
    w.update(p, out, std::bitset<kRows>().set(), 5, 11);
    EXPECT_EQ(out, "\xD0\xB0");
    vt.feed(out);
    EXPECT_EQ(vt.cursor(), std::make_pair(5, 11));
    // The cursor moved with nothing written: the move alone.
    out.clear();
    w.update(p, out, std::bitset<kRows>().set(), 7, 11);
    EXPECT_EQ(out, "\x1b[7d");
}

TEST(CellWriter, LastCellIsLeftAloneWhereWritingItWouldScroll) {
    Page p{};
    for (auto& c : p) c = Cell{'x', 0x07};
    for (bool safe : {true, false}) {
        SCOPED_TRACE(safe ? "no automatic margins" : "automatic margins");
        TextForms forms = all_forms();
        forms.autowrap = !safe;
        CellWriter w(ColourDepth::Ansi16, forms, ansi_cup(), safe);
        std::string out;
        w.update(p, out);
        tbt::VtScreen vt(kRows, kCols);
        if (safe) vt.feed("\x1b[?7l");  // what the terminal is set to when writing is safe
        vt.feed(out);
        EXPECT_EQ(vt.cell(kRows, kCols).text, safe ? "x" : " ");
        EXPECT_EQ(vt.cell(1, 1).text, "x") << "nothing scrolled";
    }
}

TEST(CellWriter, UnknownColoursStartFromAReset) {
    CellWriter w(ColourDepth::Ansi16, all_forms(), ansi_cup(), true);
    Page p{};
    for (auto& c : p) c = Cell{'a', 0x4E};
    std::string out;
    w.update(p, out);
    tbt::VtScreen vt(kRows, kCols);
    vt.feed(out);
    // A graphics frame left the terminal bold and in other colours.
    vt.feed("\x1b[1;7;35;42m");
    w.state_unknown();
    p[0] = Cell{'b', 0x4E};
    out.clear();
    w.update(p, out);
    vt.feed(out);
    tbt::PtyCell c = vt.cell(1, 1);
    EXPECT_EQ(c.text, "b");
    EXPECT_FALSE(c.reverse);
    EXPECT_EQ(c.fg_index, tb::ansi_index(14));
    EXPECT_EQ(c.bg_index, tb::ansi_index(4));
}

// Lists and fields draw their rows again at every key: a row marked but
// made of the same cells sends nothing, and once the terminal's screen was
// cleared (or is not known) every row goes out again.
TEST(CellWriter, RowsDrawnAgainTheSameSendNothingUntilTheScreenIsCleared) {
    CellWriter w(ColourDepth::X256, all_forms(), ansi_cup(), true);
    std::mt19937 rng(22);
    const Page page = random_page(rng, Page{}, 200, true);
    tbt::VtScreen vt(kRows, kCols);
    std::string out;
    w.update(page, out);
    vt.feed(out);
    out.clear();
    w.update(page, out);  // every row marked
    EXPECT_EQ(out, "");
    for (const bool cleared : {true, false}) {
        SCOPED_TRACE(cleared ? "cleared in the current colours" : "not known");
        vt.feed("\x1b[0m\x1b[2J\x1b[H");
        if (cleared) {
            w.colours_reset();
            w.screen_cleared();
        } else {
            w.screen_unknown();
        }
        out.clear();
        w.update(page, out);
        vt.feed(out);
        for (int r = 1; r <= kRows; ++r)
            for (int c = 1; c <= kCols; ++c)
                expect_cell(vt.cell(r, c), page[static_cast<std::size_t>((r - 1) * kCols + c - 1)], ColourDepth::X256,
                            r, c);
        if (HasFailure()) return;
    }
}

}  // namespace
