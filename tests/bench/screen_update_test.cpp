// The physical limit the benchmark sets beside each figure: the fewest bytes
// of an update between two screens, from the terminal's cursor and pen.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <queue>
#include <random>
#include <string>
#include <vector>

#include "base/cp866.h"
#include "screen_update.h"

namespace {

using tbb::Pen;
using tbb::Screen;

// A blank screen; the terminal's cursor is somewhere unknown, its pen the default.
Screen blank(int rows = 3, int cols = 10) { return Screen(rows, cols); }

void put(Screen& s, int row, int col, const std::string& glyphs_utf8, Pen pen = {}) {
    for (std::size_t i = 0; i < glyphs_utf8.size();) {
        // The texts are whole UTF-8: one character at a time.
        const std::size_t len = std::max<std::size_t>(1, tb::utf8_length(static_cast<unsigned char>(glyphs_utf8[i])));
        s.at(row, col++) = {glyphs_utf8.substr(i, len), pen};
        i += len;
    }
}

void fill(Screen& s, int row, int from, int to, Pen pen, const std::string& glyph = " ") {
    for (int c = from; c <= to; ++c) s.at(row, c) = {glyph, pen};
}

const Pen kBlue{-1, 4, false, false}, kRed{1, -1, false, false}, kBlueOnCyan{4, 6, false, false};

TEST(ScreenUpdate, BytesOfTheShortestUpdate) {
    struct Case {
        const char* name;
        void (*before)(Screen&);  // also sets the cursor and pen the terminal has
        void (*after)(Screen&);   // changes to the same screen
        std::size_t bytes;
        tbb::Forms forms = {};
        int cols = 10;
    };
    const Case cases[] = {
        {"nothing changed", [](Screen&) {}, [](Screen&) {}, 0},
        // From the top left: ESC [ 2 ; 3 H and the letter.
        {"one letter", [](Screen&) {}, [](Screen& s) { put(s, 2, 3, "x"); }, 6 + 1},
        // Typed where the cursor stands: the letter alone, the cursor shown after it.
        {"a letter at the cursor", [](Screen& s) { s.cursor_row = 2, s.cursor_col = 3, s.cursor_visible = true; },
         [](Screen& s) {
             put(s, 2, 3, "ж");
             s.cursor_row = 2, s.cursor_col = 4;
         },
         2},
        // Shown where nothing was written: the move after the last cell, and ESC [ ? 25 h.
        {"the cursor shown elsewhere", [](Screen& s) { s.cursor_row = s.cursor_col = 1; },
         [](Screen& s) {
             put(s, 1, 1, "x");
             s.cursor_row = 3, s.cursor_col = 1, s.cursor_visible = true;
         },
         1 + 4 + 6},
        // One move for a run of cells; a Cyrillic letter is two bytes.
        {"a run", [](Screen&) {}, [](Screen& s) { put(s, 2, 3, "abЖ"); }, 6 + 1 + 1 + 2},
        // Unchanged cells between two changes are stepped over (ESC [ 5 C) or,
        // where that is shorter, written again.
        {"a wide gap", [](Screen& s) { put(s, 2, 2, "mnopq"); }, [](Screen& s) { put(s, 2, 1, "xmnopqy"); },
         4 + 1 + 4 + 1},
        {"a narrow gap", [](Screen& s) { put(s, 2, 4, "mn"); }, [](Screen& s) { put(s, 2, 3, "xmny"); }, 6 + 1 + 2 + 1},
        // The gap is in another colour: written again it costs two colour changes.
        {"a narrow gap in another colour", [](Screen& s) { put(s, 2, 4, "mn", kRed); },
         [](Screen& s) {
             put(s, 2, 3, "x");
             put(s, 2, 6, "y");
         },
         6 + 1 + 4 + 1},
        // A letter again and again: the letter and ESC [ 7 b; twice only: written.
        {"a repeated letter", [](Screen&) {}, [](Screen& s) { put(s, 2, 1, "========"); }, 4 + 1 + 4},
        {"a letter twice", [](Screen&) {}, [](Screen& s) { put(s, 2, 1, "=="); }, 4 + 2},
        {"a frame line", [](Screen&) {}, [](Screen& s) { put(s, 2, 1, "════"); }, 4 + 3 + 4},
        // Colours from the pen the terminal has: ESC [ 34 ; 46 m, then back: ESC [ m.
        {"colours", [](Screen&) {},
         [](Screen& s) {
             put(s, 2, 3, "x", kBlueOnCyan);
             put(s, 2, 4, "y");
         },
         6 + 8 + 1 + 3 + 1},
        {"the pen already set", [](Screen& s) { s.pen = kBlueOnCyan; },
         [](Screen& s) { put(s, 2, 3, "x", kBlueOnCyan); }, 6 + 1},
        // Only the part that differs: one colour alone is ESC [ 36 m.
        {"one colour differs", [](Screen&) {},
         [](Screen& s) {
             put(s, 2, 3, "x", kBlueOnCyan);
             put(s, 2, 4, "y", {6, 6, false, false});
         },
         6 + 8 + 1 + 5 + 1},
        // A changed tail of blanks in one colour: move, colour, ESC [ K.
        {"a blank tail erased", [](Screen& s) { put(s, 3, 1, "abcdefghij"); },
         [](Screen& s) { fill(s, 3, 1, 10, kBlue); }, 4 + 5 + 3},
        // Blanks in the middle, where the terminal cannot repeat: ESC [ 20 X, and
        // on past them (ESC [ 20 C).
        {"blanks in the middle erased",
         [](Screen& s) {
             for (int c = 1; c <= 30; ++c) put(s, 3, c, "q");
         },
         [](Screen& s) {
             put(s, 3, 1, "A");
             fill(s, 3, 2, 21, {});
             put(s, 3, 22, "H");
         },
         4 + 1 + 5 + 5 + 1, tbb::Forms{true, false, true, true, true}, 30},
        // The start of a row up to the cursor: ESC [ 1 K.
        {"the start of a row erased",
         [](Screen& s) {
             put(s, 2, 1, "abcdefghxy");
             s.cursor_row = 2, s.cursor_col = 8;
         },
         [](Screen& s) { fill(s, 2, 1, 8, {}); }, 4},
        // Without background colour erase an erasure leaves the default colours:
        // blue blanks are written, a blank and ESC [ 9 b.
        {"no erasure in colour without bce", [](Screen& s) { put(s, 3, 1, "abcdefghij"); },
         [](Screen& s) { fill(s, 3, 1, 10, kBlue); }, 4 + 5 + 1 + 4, tbb::Forms{false, true, true, true, true}},
        {"no erasure where the terminal has none", [](Screen& s) { put(s, 3, 1, "abcdefghij"); },
         [](Screen& s) { fill(s, 3, 1, 10, {}); }, 4 + 1 + 4, tbb::Forms{true, true, false, false, true}},
        // Past the last column the next character lands at the start of the next row.
        {"on across the end of a row", [](Screen&) {},
         [](Screen& s) {
             put(s, 1, 9, "ab");
             put(s, 2, 1, "c");
         },
         5 + 2 + 1},
        {"no wrap where the terminal stays at the margin", [](Screen&) {},
         [](Screen& s) {
             put(s, 1, 9, "ab");
             put(s, 2, 1, "c");
         },
         5 + 2 + 2 + 1, tbb::Forms{true, true, true, true, false}},
        // Waiting to wrap, a relative move is not sure: ESC [ 4 G, not three backspaces.
        {"a move from the wrapping place", [](Screen& s) { s.cursor_row = 1, s.cursor_col = 11; },
         [](Screen& s) { put(s, 1, 4, "x"); }, 4 + 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Screen before = blank(3, k.cols), after = blank(3, k.cols);
        k.before(before);
        k.before(after);
        after.pen = {};
        k.after(after);
        EXPECT_EQ(tbb::update_bytes(before, after, k.forms), k.bytes);
    }
}

TEST(ScreenUpdate, MovesAndColourChanges) {
    struct Move {
        int from_row, from_col, to_row, to_col;
        std::size_t bytes;
    };
    const Move moves[] = {
        {0, 0, 12, 34, 8},   // ESC [ 12 ; 34 H from an unknown place
        {0, 0, 1, 1, 3},     // ESC [ H
        {0, 0, 7, 1, 4},     // ESC [ 7 H
        {0, 0, 1, 7, 5},     // ESC [ ; 7 H
        {5, 5, 5, 5, 0},     // already there
        {5, 5, 5, 9, 4},     // ESC [ 4 C
        {5, 5, 5, 6, 3},     // ESC [ C
        {5, 6, 5, 5, 1},     // BS
        {5, 40, 5, 1, 1},    // CR
        {5, 40, 5, 2, 4},    // CR, ESC [ C
        {5, 7, 6, 1, 2},     // CR LF
        {5, 7, 6, 7, 3},     // ESC [ B
        {5, 7, 9, 7, 4},     // ESC [ 4 B
        {5, 7, 1, 7, 3},     // ESC [ d
        {5, 7, 20, 30, 8},   // ESC [ 20 ; 30 H
        {3, 70, 3, 2, 4},    // ESC [ 2 G beats ESC [ 68 D
        {3, 81, 3, 80, 5},   // waiting to wrap: ESC [ 80 G, not a backspace
        {3, 81, 4, 1, 2},    // CR LF from there
    };
    for (const Move& m : moves) {
        SCOPED_TRACE(testing::Message() << m.from_row << "," << m.from_col << " -> " << m.to_row << "," << m.to_col);
        EXPECT_EQ(tbb::move_bytes(m.from_row, m.from_col, m.to_row, m.to_col, 80), m.bytes);
    }
    struct Change {
        Pen from, to;
        std::size_t bytes;
    };
    const Change changes[] = {
        {{}, {}, 0},
        {{}, {1, -1, false, false}, 5},                                // ESC [ 31 m
        {{}, {9, 12, false, false}, 9},                                // ESC [ 91 ; 104 m
        {{}, {123, -1, false, false}, 11},                             // ESC [ 38;5;123 m
        {{}, {256 + (1 << 16) + (2 << 8) + 3, -1, false, false}, 13},  // ESC [ 38;2;1;2;3 m
        {{3, 4, true, true}, {}, 3},                                   // ESC [ m
        {{3, 4, true, false}, {3, 4, false, false}, 5},                // ESC [ 22 m
        {{3, 4, false, false}, {3, 4, false, true}, 4},                // ESC [ 7 m
        {{3, 4, true, false}, {5, -1, false, false}, 6},               // ESC [ ; 35 m: a reset and one colour
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(testing::Message() << c.to.fg << "/" << c.to.bg);
        EXPECT_EQ(tbb::pen_bytes(c.from, c.to), c.bytes);
    }
}

// The search's cuts lose nothing: on a row of a few cells it finds what an
// exhaustive search finds, one that tries every operation the terminal offers
// at every step, in the same order (one move to where the row's work starts,
// then from left to right: a cell written as it is to be, a repeat of it, a
// step right over cells that are right already, an erasure of any length from
// the cursor, the rest of the row or its start erased, a colour change).
TEST(ScreenUpdate, ItsCutsLoseNothingOnASmallRow) {
    constexpr int kN = 5;
    const std::string glyphs[] = {" ", "a"};
    const Pen pens[] = {{}, {1, 4, false, false}, {2, 4, false, false}};
    constexpr int kG = 2, kP = 3;
    // A state: each cell's glyph and pen, the cursor (kN: waiting to wrap), the
    // pen, whether the last thing sent was a character (a repeat may follow),
    // and whether the one move to the row's work was made.
    struct State {
        std::array<int, kN> cell{};
        int cursor = 0, pen = 0;
        bool printed = false, placed = false;
        auto operator<=>(const State&) const = default;
    };
    std::mt19937 rng(2024);
    std::uniform_int_distribution<int> any_cell(0, kG * kP - 1), any_col(0, kN), any_pen(0, kP - 1);
    for (int round = 0; round < 300; ++round) {
        State start;
        std::array<int, kN> target{};
        for (int c = 0; c < kN; ++c) {
            start.cell[static_cast<std::size_t>(c)] = any_cell(rng);
            target[static_cast<std::size_t>(c)] = round % 3 ? any_cell(rng) : start.cell[static_cast<std::size_t>(c)];
        }
        // Every third row keeps most of its cells.
        if (round % 3 == 0) target[static_cast<std::size_t>(round % kN)] = any_cell(rng);
        start.cursor = any_col(rng);
        start.pen = any_pen(rng);
        int first_wrong = kN;
        for (int c = kN - 1; c >= 0; --c)
            if (start.cell[static_cast<std::size_t>(c)] != target[static_cast<std::size_t>(c)]) first_wrong = c;

        std::map<State, std::size_t> dist;
        using Item = std::pair<std::size_t, State>;
        std::priority_queue<Item, std::vector<Item>, std::greater<>> queue;
        auto reach = [&](const State& s, std::size_t d) {
            auto it = dist.find(s);
            if (it != dist.end() && it->second <= d) return;
            dist[s] = d;
            queue.push({d, s});
        };
        auto right = [&](const State& s, int c) {
            return s.cell[static_cast<std::size_t>(c)] == target[static_cast<std::size_t>(c)];
        };
        auto erased_by = [&](int pen) {
            for (int p = 0; p < kP; ++p)
                if (pens[p] == Pen{pens[pen].fg, pens[pen].bg, false, false}) return p;
            return -1;
        };
        reach(start, 0);
        std::size_t exhaustive = 0;
        while (!queue.empty()) {
            auto [d, s] = queue.top();
            queue.pop();
            if (dist[s] < d) continue;
            if (s.cell == target) {
                exhaustive = d;
                break;
            }
            for (int p = 0; p < kP; ++p) {
                State t = s;
                t.pen = p;
                t.printed = false;
                reach(t, d + tbb::pen_bytes(pens[s.pen], pens[p]));
            }
            const int blank = erased_by(s.pen);
            if (!s.placed) {
                for (int to = 0; to <= first_wrong && to < kN; ++to) {
                    State t = s;
                    t.cursor = to;
                    t.placed = true;
                    t.printed = false;
                    const std::size_t move = tbb::move_bytes(1, s.cursor + 1, 1, to + 1, kN);
                    reach(t, d + move);
                    // The start erased up to there, when that makes it right.
                    bool ok = blank >= 0;
                    for (int k = 0; ok && k <= to; ++k) ok = target[static_cast<std::size_t>(k)] == blank;
                    if (!ok) continue;
                    for (int k = 0; k <= to; ++k) t.cell[static_cast<std::size_t>(k)] = blank;
                    reach(t, d + move + 4);
                }
                continue;
            }
            if (s.cursor == kN) continue;
            // Right over cells that are right.
            for (int to = s.cursor + 1; to < kN && right(s, to - 1); ++to) {
                State t = s;
                t.cursor = to;
                t.printed = false;
                reach(t, d + tbb::move_bytes(1, s.cursor + 1, 1, to + 1, kN));
            }
            const int want = target[static_cast<std::size_t>(s.cursor)];
            if (want % kP == s.pen) {
                State t = s;
                t.cell[static_cast<std::size_t>(s.cursor)] = want;
                t.cursor = s.cursor + 1;
                t.printed = true;
                reach(t, d + glyphs[want / kP].size());
            }
            if (s.printed && s.cursor > 0) {
                const int again = s.cell[static_cast<std::size_t>(s.cursor - 1)];
                State t = s;
                for (int m = 1; s.cursor + m <= kN && target[static_cast<std::size_t>(s.cursor + m - 1)] == again;
                     ++m) {
                    t.cell[static_cast<std::size_t>(s.cursor + m - 1)] = again;
                    t.cursor = s.cursor + m;
                    if (t.cursor != kN - 1) reach(t, d + 3 + (m == 1 ? 0 : 1));
                }
            }
            if (blank < 0) continue;
            auto erase = [&](int to, std::size_t bytes) {
                State t = s;
                for (int k = s.cursor; k < to; ++k) t.cell[static_cast<std::size_t>(k)] = blank;
                t.printed = false;
                reach(t, d + bytes);
            };
            for (int m = 1; s.cursor + m <= kN; ++m) erase(s.cursor + m, 3 + (m == 1 ? 0 : 1));
            erase(kN, 3);
        }

        Screen before(1, kN), after(1, kN);
        before.cursor_row = 1;
        before.cursor_col = start.cursor + 1;
        before.pen = pens[start.pen];
        std::string shown = "cursor " + std::to_string(start.cursor) + " pen " + std::to_string(start.pen) + ":";
        for (int c = 0; c < kN; ++c) {
            const int b = start.cell[static_cast<std::size_t>(c)], a = target[static_cast<std::size_t>(c)];
            before.at(1, c + 1) = {glyphs[b / kP], pens[b % kP]};
            after.at(1, c + 1) = {glyphs[a / kP], pens[a % kP]};
            shown += " " + std::to_string(b) + ">" + std::to_string(a);
        }
        SCOPED_TRACE("round " + std::to_string(round) + ", " + shown);
        EXPECT_EQ(tbb::update_bytes(before, after), exhaustive);
    }
}

}  // namespace
