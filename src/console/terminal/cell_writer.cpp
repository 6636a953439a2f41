#include "console/terminal/cell_writer.h"

#include <algorithm>

#include "base/cp866.h"
#include "console/terminal/palette.h"

namespace tb {

namespace {

int luminance(int c) {
    std::uint32_t v = kPcRgb[static_cast<unsigned>(c) & 15];
    return static_cast<int>(3 * (v >> 16) + 6 * ((v >> 8) & 255) + (v & 255));
}

int digits(int n) { return n < 10 ? 1 : n < 100 ? 2 : n < 1000 ? 3 : 4; }

// A control sequence with one number whose default is 1, left out where it is 1.
int csi1(int n) { return 3 + (n == 1 ? 0 : digits(n)); }
void put_csi1(std::string& out, int n, char final) {
    out += "\x1b[";
    if (n != 1) out += std::to_string(n);
    out += final;
}

constexpr std::uint32_t kNever = 1u << 30;

}  // namespace

// A cursor move: one absolute move, or a move to the row and then one along it.
struct CellWriter::Move {
    enum Kind : std::uint8_t { None, Cup, Own, Hpa, Cr, CrCuf, Cuf, Cub, Bs, Vpa, Cuu, Cud, CrLf };
    Kind v = None, h = None;  // Cup and Own (the description's string) stand alone in v
    int vn = 0, hn = 0;       // their counts
    int cost = 0;
    static Move never() { return {None, None, 0, 0, static_cast<int>(kNever)}; }
};

CellWriter::CellWriter(ColourDepth depth, const TextForms& forms, CursorTo cursor_to, bool last_cell,
                       const std::array<std::string, 256>& glyphs)
    : depth_(depth), forms_(forms), offered_(forms), cursor_to_(std::move(cursor_to)), last_cell_(last_cell), glyph_(glyphs) {
    for (int a = 0; a < 256; ++a) {
        // The text screen has 16 text colours and 8 backgrounds: the top bit
        // of the background is not shown.
        const int f = a & 15, b = (a >> 4) & 7;
        Look l;
        if (depth == ColourDepth::None) {
            l.bold = f >= 8;
            l.reverse = luminance(b) > luminance(f);
        } else {
            l.fgp = sgr_colour(depth, f, true);
            l.bgp = sgr_colour(depth, b, false);
            // Eight colours have no bright ones: bright text is bold.
            l.bold = depth == ColourDepth::Ansi8 && f >= 8;
        }
        attr_look_[static_cast<std::size_t>(a)] = look_id(l);
    }
    default_look_ = look_id(Look{});
    // What an erasure leaves: a blank in the current colours, without bold or
    // reverse (background colour erase), else in the default colours. The
    // looks it makes are looks of their own, and erase to themselves.
    for (std::size_t l = 0; l < looks_.size(); ++l) {
        Look e = looks_[l];
        e.bold = e.reverse = false;
        const int id = forms_.bce ? look_id(e) : default_look_;
        erased_.resize(looks_.size());
        erased_[l] = id;
    }
    // Characters that show alike get one number.
    for (std::size_t ch = 0; ch < 256; ++ch) {
        std::size_t k = 0;
        while (glyph_[k] != glyph_[ch]) ++k;
        glyph_id_[ch] = static_cast<std::uint8_t>(k);
        blank_glyph_[ch] = glyph_[ch] == " ";
    }
    shown_.fill(kUnknown);
}

int CellWriter::look_id(const Look& l) {
    for (std::size_t i = 0; i < looks_.size(); ++i)
        if (looks_[i] == l) return static_cast<int>(i);
    Look n = l;
    // Equal parameters, equal numbers: looks compare by number from here on.
    auto number = [this](const std::string& p, bool fg) {
        if (p.empty()) return -1;
        for (const Look& o : looks_) {
            if (fg && o.fgp == p) return o.fg;
            if (!fg && o.bgp == p) return o.bg;
        }
        int most = -1;
        for (const Look& o : looks_) most = std::max({most, o.fg, o.bg});
        return most + 1;
    };
    n.fg = number(l.fgp, true);
    n.bg = number(l.bgp, false);
    looks_.push_back(n);
    return static_cast<int>(looks_.size()) - 1;
}

void CellWriter::screen_unknown() {
    shown_.fill(kUnknown);
    state_unknown();
}

void CellWriter::state_unknown() {
    row_ = col_ = -1;
    pen_ = -1;
}

void CellWriter::terminal_width(int cols) {
    const bool wide = cols > kCols;
    forms_.autowrap = offered_.autowrap && !wide;
    forms_.el = offered_.el && !wide;
}

void CellWriter::colours_reset() { pen_ = default_look_; }

void CellWriter::screen_cleared() {
    const Key blank = glyph_id_[' '] | static_cast<Key>(pen_ < 0 ? default_look_ : erased_[static_cast<std::size_t>(pen_)]) << 8;
    shown_.fill(blank);
    row_ = col_ = 0;
}

// ---- colours ----

int CellWriter::pen_cost(int from, int to) const {
    if (from == to) return 0;
    const Look& t = looks_[static_cast<std::size_t>(to)];
    // From a reset: ESC [ m, or ESC [ ; p ; p m (the empty first parameter resets).
    int reset = 3;
    if (t.fg >= 0) reset += 1 + static_cast<int>(t.fgp.size());
    if (t.bg >= 0) reset += 1 + static_cast<int>(t.bgp.size());
    if (t.bold) reset += 2;
    if (t.reverse) reset += 2;
    if (from < 0) return reset;
    // By difference: only what changes.
    const Look& f = looks_[static_cast<std::size_t>(from)];
    int n = 0, len = 0;
    if (f.fg != t.fg) ++n, len += t.fg < 0 ? 2 : static_cast<int>(t.fgp.size());
    if (f.bg != t.bg) ++n, len += t.bg < 0 ? 2 : static_cast<int>(t.bgp.size());
    if (f.bold != t.bold) ++n, len += t.bold ? 1 : 2;
    if (f.reverse != t.reverse) ++n, len += t.reverse ? 1 : 2;
    return std::min(reset, 3 + len + n - 1);
}

void CellWriter::pen_bytes(int from, int to, std::string& out) const {
    if (from == to) return;
    const Look& t = looks_[static_cast<std::size_t>(to)];
    const int cost = pen_cost(from, to);
    out += "\x1b[";
    if (from >= 0 && cost < pen_cost(-1, to)) {
        const Look& f = looks_[static_cast<std::size_t>(from)];
        bool first = true;
        auto add = [&](const std::string& p) {
            if (!first) out += ';';
            out += p;
            first = false;
        };
        if (f.fg != t.fg) add(t.fg < 0 ? "39" : t.fgp);
        if (f.bg != t.bg) add(t.bg < 0 ? "49" : t.bgp);
        if (f.bold != t.bold) add(t.bold ? "1" : "22");
        if (f.reverse != t.reverse) add(t.reverse ? "7" : "27");
    } else {
        if (t.fg >= 0) out += ';' + t.fgp;
        if (t.bg >= 0) out += ';' + t.bgp;
        if (t.bold) out += ";1";
        if (t.reverse) out += ";7";
    }
    out += 'm';
}

void CellWriter::set_colours(std::uint8_t a, std::string& out) {
    const int to = attr_look_[a];
    pen_bytes(pen_, to, out);
    pen_ = to;
}

// ---- cursor moves ----

// Along the row from a known column c0 to c.
CellWriter::Move CellWriter::along(int c0, int c) const {
    Move best = Move::never();
    if (c0 == c) return Move{};
    auto consider = [&best](Move::Kind k, int n, int cost) {
        if (cost < best.cost) best = {Move::None, k, 0, n, cost};
    };
    if (forms_.hpa) consider(Move::Hpa, c, csi1(c + 1));
    if (forms_.cr && c == 0) consider(Move::Cr, 0, 1);
    if (forms_.cr && forms_.cuf && c > 0) consider(Move::CrCuf, c, 1 + csi1(c));
    if (c0 >= kCols) return best;  // waiting to wrap: only what does not count from there
    if (forms_.cuf && c > c0) consider(Move::Cuf, c - c0, csi1(c - c0));
    if (forms_.cub && c < c0) consider(Move::Cub, c0 - c, csi1(c0 - c));
    if (forms_.bs && c < c0 && c0 - c <= 4) consider(Move::Bs, c0 - c, c0 - c);
    return best;
}

CellWriter::Move CellWriter::move(int r0, int c0, int r, int c) const {
    Move best;
    if (forms_.cup) {
        best.v = Move::Cup;
        best.cost = c == 0 ? csi1(r + 1) : 4 + (r == 0 ? 0 : digits(r + 1)) + digits(c + 1);
    } else {
        best.v = Move::Own;
        best.cost = static_cast<int>(cursor_to_(r, c).size());
    }
    if (r0 < 0) return best;
    if (r0 == r && c0 == c) return Move{};
    const Move h = along(c0, c);
    if (r0 == r) return h.cost < best.cost ? h : best;
    // To the row, the column kept; then along it.
    auto vertical = [&](Move::Kind k, int n, int cost) {
        if (cost + h.cost < best.cost) best = {k, h.h, n, h.hn, cost + h.cost};
    };
    if (forms_.vpa) vertical(Move::Vpa, r, csi1(r + 1));
    if (forms_.cuu && r < r0) vertical(Move::Cuu, r0 - r, csi1(r0 - r));
    if (forms_.cud && r > r0) vertical(Move::Cud, r - r0, csi1(r - r0));
    // Line ends: CR LF, two bytes on the line each.
    if (forms_.cr && r > r0 && r - r0 <= 3) {
        const Move h0 = along(0, c);
        const int cost = 2 * (r - r0) + h0.cost;
        if (cost < best.cost) best = {Move::CrLf, h0.h, r - r0, h0.hn, cost};
    }
    return best;
}

void CellWriter::emit(const Move& m, int r, int c, std::string& out) const {
    switch (m.v) {
        case Move::Cup:
            out += "\x1b[";
            if (r > 0) out += std::to_string(r + 1);
            if (c > 0) out += ';' + std::to_string(c + 1);
            out += 'H';
            return;
        case Move::Own:
            out += cursor_to_(r, c);
            return;
        case Move::Vpa: put_csi1(out, r + 1, 'd'); break;
        case Move::Cuu: put_csi1(out, m.vn, 'A'); break;
        case Move::Cud: put_csi1(out, m.vn, 'B'); break;
        case Move::CrLf:
            for (int i = 0; i < m.vn; ++i) out += "\r\n";
            break;
        default: break;
    }
    switch (m.h) {
        case Move::Hpa: put_csi1(out, c + 1, 'G'); break;
        case Move::Cr: out += '\r'; break;
        case Move::CrCuf:
            out += '\r';
            put_csi1(out, m.hn, 'C');
            break;
        case Move::Cuf: put_csi1(out, m.hn, 'C'); break;
        case Move::Cub: put_csi1(out, m.hn, 'D'); break;
        case Move::Bs: out.append(static_cast<std::size_t>(m.hn), '\b'); break;
        default: break;
    }
}

// ---- the search over one row ----

namespace {
// How a state of the search was reached.
enum Step : std::uint8_t { kEntry, kWrite, kJump, kEraseLine, kEraseChars };
}  // namespace

// Row r of want, from the cursor and pen the terminal has now. The row is
// written from left to right; a state of the search is the column the cursor
// stands at (all cells before it right), the pen, and what the last erasure
// left from the cursor on. The way chosen ends where the next work (the first
// cell to change on the next row, or the cursor's place) is cheapest to reach.
void CellWriter::row(const Page& want, int r, int next_row, int next_col, int next_look, std::string& out) {
    constexpr int N = kCols;
    const Cell* w = &want[static_cast<std::size_t>(r * N)];
    Key t[N];
    int look[N], blank[N], len[N];
    bool right[N], fixed[N];
    int first = N, last = -1;
    for (int c = 0; c < N; ++c) {
        t[c] = key_of(w[c]);
        look[c] = attr_look_[w[c].attr];
        // The last cell of the screen, where writing it would scroll, is left as it is.
        fixed[c] = r == kRows - 1 && c == N - 1 && !last_cell_;
        right[c] = fixed[c] || shown_[static_cast<std::size_t>(r * N + c)] == t[c];
        blank[c] = blank_glyph_[w[c].ch] && erased_[static_cast<std::size_t>(look[c])] == look[c] ? look[c] : -1;
        len[c] = static_cast<int>(glyph_[w[c].ch].size());
        if (!right[c]) {
            first = std::min(first, c);
            last = c;
        }
    }
    if (first == N) return;
    const bool erasing = forms_.el || forms_.ech;

    // The pens of the search: the row's looks and the terminal's (-1: not known).
    int pens[N + 1], np = 0;
    auto local = [&](int l) {
        for (int i = 0; i < np; ++i)
            if (pens[i] == l) return i;
        pens[np] = l;
        return np++;
    };
    const int entry_pen = local(pen_);
    const int lo = std::max(0, first - 8);
    int lp[N];
    for (int c = lo; c < N; ++c) lp[c] = local(look[c]);

    // First cell from each column on that is wrong as the row stands.
    int wrong_from[N + 1];
    wrong_from[N] = N;
    for (int c = N - 1; c >= 0; --c) wrong_from[c] = right[c] ? wrong_from[c + 1] : c;

    // Erasures: in the look of the blanks ahead, to the end of the row or to
    // where a run of those blanks ends (or just past its last wrong cell).
    struct Overlay {
        int look = -1, end = 0;  // end N: the rest of the row (EL); look -1: none
    };
    Overlay ovs[16];
    int no = 1;
    int next_blank[N + 1];
    next_blank[N] = N;
    for (int c = N - 1; c >= 0; --c) next_blank[c] = blank[c] >= 0 ? c : next_blank[c + 1];
    auto overlay = [&](int l, int end) {
        for (int i = 1; i < no; ++i)
            if (ovs[i].look == l && ovs[i].end == end) return i;
        if (no == 16) return -1;
        ovs[no] = {l, end};
        return no++;
    };
    // The first cell from c on that is wrong under overlay o: past the
    // erasure it is as the row stands; under it, any but a blank of its look.
    auto wrong = [&](int c, int o) {
        if (o == 0) return wrong_from[c];
        const Overlay& v = ovs[o];
        for (; c < v.end; ++c)
            if (blank[c] != v.look) return c;
        return wrong_from[std::min(c, N)];
    };

    // The tables: cost, the state it came from, how, and a count.
    const int no_max = 16;
    const std::size_t states = static_cast<std::size_t>((N + 1) * np * no_max);
    if (cost_.size() < states) {
        cost_.resize(states);
        stamp_.resize(states, 0);
        from_.resize(states);
        op_.resize(states);
        param_.resize(states);
    }
    if (++gen_ == 0) {
        std::fill(stamp_.begin(), stamp_.end(), 0);
        gen_ = 1;
    }
    auto index = [&](int i, int p, int o) { return static_cast<std::size_t>((i * np + p) * no_max + o); };
    auto relax = [&](int i, int p, int o, std::uint32_t c, std::int32_t from, Step op, int param) {
        if (o < 0) return;
        const std::size_t k = index(i, p, o);
        if (stamp_[k] == gen_ && cost_[k] <= c) return;
        stamp_[k] = gen_;
        cost_[k] = c;
        from_[k] = from;
        op_[k] = op;
        param_[k] = static_cast<std::uint8_t>(param);
    };
    // Pen changes between the search's pens.
    int pc[N + 1][N + 1];
    for (int a = 0; a < np; ++a)
        for (int b = 0; b < np; ++b) pc[a][b] = pens[b] < 0 ? static_cast<int>(kNever) : pen_cost(pens[a], pens[b]);

    // Cell i written in its pen, then repeated over the same cells after it.
    auto write = [&](int i, int p, int o, std::uint32_t c, std::int32_t from) {
        if (fixed[i]) return;
        const int q = lp[i];
        const std::uint32_t wc = c + static_cast<std::uint32_t>(pc[p][q] + len[i]);
        relax(i + 1, q, o, wc, from, kWrite, 0);
        if (!forms_.rep) return;
        // A repeat that leaves the cursor on the last column is not used: some
        // terminals (libvterm) take the cursor as past it then, waiting to wrap.
        for (int m = 1; i + m < N && m < 256 && t[i + m] == t[i] && !fixed[i + m]; ++m)
            if (i + 1 + m != N - 1) relax(i + 1 + m, q, o, wc + static_cast<std::uint32_t>(csi1(m)), from, kWrite, m);
    };

    for (int j = lo; j <= first; ++j) relax(j, entry_pen, 0, static_cast<std::uint32_t>(move(row_, col_, r, j).cost), -1, kEntry, 0);
    // Waiting to wrap at the end of the row above: the next character lands here.
    if (forms_.autowrap && row_ == r - 1 && col_ == N && lo == 0) write(0, entry_pen, 0, 0, -1);

    std::size_t best = 0;
    std::uint32_t best_total = kNever;
    for (int i = lo; i <= N; ++i) {
        for (int o = 0; o < no; ++o) {
            for (int p = 0; p < np; ++p) {
                const std::size_t k = index(i, p, o);
                if (stamp_[k] != gen_) continue;
                const std::uint32_t c = cost_[k];
                const int nw = wrong(i, o);
                if (nw == N) {
                    // Done here: what the next work then costs decides.
                    std::uint32_t total = c;
                    if (next_row >= 0) total += static_cast<std::uint32_t>(move(r, i, next_row, next_col).cost);
                    if (next_look >= 0 && pens[p] >= 0) total += static_cast<std::uint32_t>(pen_cost(pens[p], next_look));
                    if (total < best_total) {
                        best_total = total;
                        best = k;
                    }
                }
                if (i == N) continue;
                const auto from = static_cast<std::int32_t>(k);
                write(i, p, o, c, from);
                if (nw > i && nw < N) {
                    const Move m = along(i, nw);
                    if (m.cost < static_cast<int>(kNever)) relax(nw, p, o, c + static_cast<std::uint32_t>(m.cost), from, kJump, 0);
                }
                if (o != 0 || !erasing || next_blank[i] == N || i > last) continue;
                const int b0 = next_blank[i], l = blank[b0];
                // The pens that erase to that look: the one the terminal has, or
                // the look's own; neither bold nor reverse, which some terminals
                // give the erased cells and others do not.
                int qs[2] = {lp[b0], -1};
                if (pens[p] >= 0 && erased_[static_cast<std::size_t>(pens[p])] == l && p != lp[b0] &&
                    !looks_[static_cast<std::size_t>(pens[p])].bold && !looks_[static_cast<std::size_t>(pens[p])].reverse)
                    qs[1] = p;
                for (int q : qs) {
                    if (q < 0) continue;
                    const std::uint32_t base = c + static_cast<std::uint32_t>(pc[p][q]);
                    if (forms_.el) relax(i, q, overlay(l, N), base + 3, from, kEraseLine, 0);
                    if (!forms_.ech) continue;
                    // The run of those blanks from b0, its last wrong cell, and the next run of them.
                    int e = b0, last_wrong = -1;
                    for (; e < N && blank[e] == l; ++e)
                        if (!right[e]) last_wrong = e;
                    int e2 = e;
                    while (e2 < N && blank[e2] != l) ++e2;
                    if (e2 < N)
                        while (e2 < N && blank[e2] == l) ++e2;
                    for (int end : {last_wrong + 1, e, e2}) {
                        if (end <= i || (end == N && forms_.el) || (end == e2 && e2 == e)) continue;
                        relax(i, q, overlay(l, end), base + static_cast<std::uint32_t>(csi1(end - i)), from, kEraseChars, 0);
                    }
                }
            }
        }
    }

    // The way back from the best end, then out in order.
    std::size_t path[3 * N + 8];
    int steps = 0;
    for (std::int64_t k = static_cast<std::int64_t>(best); k >= 0; k = from_[static_cast<std::size_t>(k)])
        path[steps++] = static_cast<std::size_t>(k);
    auto col_of = [&](std::size_t k) { return static_cast<int>(k / static_cast<std::size_t>(no_max * np)); };
    auto pen_of = [&](std::size_t k) { return static_cast<int>((k / static_cast<std::size_t>(no_max)) % static_cast<std::size_t>(np)); };
    auto overlay_of = [&](std::size_t k) { return static_cast<int>(k % static_cast<std::size_t>(no_max)); };
    for (int s = steps - 1; s >= 0; --s) {
        const std::size_t k = path[s];
        const int i = col_of(k);
        const std::int32_t prev = from_[k];
        const int before = prev < 0 ? entry_pen : pen_of(static_cast<std::size_t>(prev));
        const int prev_col = prev < 0 ? col_ : col_of(static_cast<std::size_t>(prev));
        switch (op_[k]) {
            case kEntry:
                emit(move(row_, col_, r, i), r, i, out);
                break;
            case kWrite: {
                // (From no state at all: the wrap from the row above put the cursor there.)
                const int m = param_[k], at = i - 1 - m;
                pen_bytes(pens[before], pens[pen_of(k)], out);
                out += glyph_[w[at].ch];
                if (m > 0) put_csi1(out, m, 'b');
                break;
            }
            case kJump:
                emit(along(prev_col, i), r, i, out);
                break;
            case kEraseLine:
                pen_bytes(pens[before], pens[pen_of(k)], out);
                out += "\x1b[K";
                break;
            case kEraseChars:
                pen_bytes(pens[before], pens[pen_of(k)], out);
                put_csi1(out, ovs[overlay_of(k)].end - i, 'X');
                break;
        }
    }
    row_ = r;
    col_ = col_of(best);
    // Past the last column a terminal that wraps at once (automatic margins
    // without the wait) has the cursor on the next row already: not counted on.
    if (col_ == N && !last_cell_) row_ = col_ = -1;
    if (pens[pen_of(best)] >= 0) pen_ = pens[pen_of(best)];
    for (int c = 0; c < N; ++c) shown_[static_cast<std::size_t>(r * N + c)] = t[c];
}

void CellWriter::update(const Page& want, std::string& out, std::bitset<kRows> rows, int cursor_row, int cursor_col) {
    // Where each row's work starts, so that the row before ends close to it.
    int first[kRows], look[kRows];
    for (int r = 0; r < kRows; ++r) {
        first[r] = -1;
        if (!rows.test(static_cast<std::size_t>(r)) && shown_[static_cast<std::size_t>(r * kCols)] != kUnknown) continue;
        for (int c = 0; c < kCols; ++c) {
            const Cell cell = want[static_cast<std::size_t>(r * kCols + c)];
            if (shown_[static_cast<std::size_t>(r * kCols + c)] == key_of(cell)) continue;
            if (r == kRows - 1 && c == kCols - 1 && !last_cell_) continue;
            first[r] = c;
            look[r] = attr_look_[cell.attr];
            break;
        }
    }
    for (int r = 0; r < kRows; ++r) {
        if (first[r] < 0) {
            // Unchanged, or only the cell left alone: the copy follows the page.
            if (rows.test(static_cast<std::size_t>(r)))
                for (int c = 0; c < kCols; ++c)
                    shown_[static_cast<std::size_t>(r * kCols + c)] = key_of(want[static_cast<std::size_t>(r * kCols + c)]);
            continue;
        }
        int next = r + 1;
        while (next < kRows && first[next] < 0) ++next;
        if (next < kRows)
            row(want, r, next, first[next], look[next], out);
        else
            row(want, r, cursor_row > 0 ? cursor_row - 1 : -1, cursor_col - 1, -1, out);
    }
    if (cursor_row > 0 && (row_ != cursor_row - 1 || col_ != cursor_col - 1)) {
        emit(move(row_, col_, cursor_row - 1, cursor_col - 1), cursor_row - 1, cursor_col - 1, out);
        row_ = cursor_row - 1;
        col_ = cursor_col - 1;
    }
}

// ---- whole rows and pages ----

void CellWriter::write_row(const Page& p, int row, std::string& out) {
    for (int c = 0; c < kCols; ++c) {
        const Cell cell = p[static_cast<std::size_t>((row - 1) * kCols + c)];
        set_colours(cell.attr, out);
        out += glyph_[cell.ch];
    }
    row_ = col_ = -1;
}

int CellWriter::common_blank(const Page& p) const {
    int count[256] = {};
    int best = -1;
    for (const Cell& c : p) {
        const int l = attr_look_[c.attr];
        if (!blank_glyph_[c.ch] || erased_[static_cast<std::size_t>(l)] != l) continue;
        if (++count[c.attr] > (best < 0 ? 0 : count[best])) best = c.attr;
    }
    return best;
}

}  // namespace tb
