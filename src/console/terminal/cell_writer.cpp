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
// The search is bounded, since it runs for every key: only the states reached
// are visited, a repeat stops only where the run or a stretch of wrong cells
// ends, an erasure starts only at a blank the cursor comes to and covers a
// few wrong blanks, and nothing is followed far past the row's last change.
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

    // Where the run of one character from each column ends (past its last cell).
    int run_end[N];
    run_end[N - 1] = fixed[N - 1] ? N - 1 : N;
    for (int c = N - 2; c >= 0; --c) run_end[c] = fixed[c + 1] || t[c + 1] != t[c] ? c + 1 : run_end[c + 1];
    // The first cell from each column on that ends a stretch of wrong cells
    // as the row stands (N: none).
    int stretch_end[N + 1];
    stretch_end[N] = N;
    for (int c = N - 1; c >= 0; --c) stretch_end[c] = !right[c] && (c + 1 == N || right[c + 1]) ? c : stretch_end[c + 1];
    // First cell from each column on that is wrong as the row stands.
    int wrong_from[N + 1];
    wrong_from[N] = N;
    for (int c = N - 1; c >= 0; --c) wrong_from[c] = right[c] ? wrong_from[c + 1] : c;

    // Erasures: in the look of the blanks ahead, to the end of the row or to
    // where a run of those blanks ends (or just past its last wrong cell).
    struct Overlay {
        int look = -1, end = 0;  // end N: the rest of the row (EL); look -1: none
    };
    Overlay ovs[8];
    int no = 1;
    int next_blank[N + 1];
    next_blank[N] = N;
    for (int c = N - 1; c >= 0; --c) next_blank[c] = blank[c] >= 0 ? c : next_blank[c + 1];
    auto overlay = [&](int l, int end) {
        for (int i = 1; i < no; ++i)
            if (ovs[i].look == l && ovs[i].end == end) return i;
        if (no == 8) return -1;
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

    // For a look of blanks, how many wrong blanks of it stand before each
    // column; worked out for the first few looks asked for.
    int wb_look[4] = {-1, -1, -1, -1}, wb_count[5][N + 1];
    auto wrong_blanks = [&](int l) -> const int* {
        int slot = 0;
        while (slot < 4 && wb_look[slot] != l && wb_look[slot] >= 0) ++slot;
        if (slot < 4 && wb_look[slot] == l) return wb_count[slot];
        if (slot < 4) wb_look[slot] = l;
        int* n = wb_count[slot];
        n[0] = 0;
        for (int c = 0; c < N; ++c) n[c + 1] = n[c] + (!right[c] && blank[c] == l);
        return n;
    };
    // Whether cell c is wrong under overlay o.
    auto wrong_at = [&](int c, int o) {
        if (o == 0 || c >= ovs[o].end) return !right[c];
        return blank[c] != ovs[o].look;
    };

    // The tables: cost, the state it came from, how, and a count.
    const int no_max = 8;
    const std::size_t states = static_cast<std::size_t>((N + 1) * np * no_max);
    if (st_.size() < states) st_.resize(states);
    if (++gen_ == 0) {
        for (State& e : st_) e.stamp = 0;
        gen_ = 1;
    }
    auto index = [&](int i, int p, int o) { return static_cast<std::size_t>((i * np + p) * no_max + o); };
    // The states reached at each column, in the order first reached.
    for (int i = lo; i <= N; ++i) live_[static_cast<std::size_t>(i)].clear();
    auto relax = [&](int i, int p, int o, std::uint32_t c, std::int32_t from, Step op, int param) {
        if (o < 0) return;
        // Past what an erasure covered the row is as it stands: one state for all.
        if (o > 0 && i >= ovs[o].end) o = 0;
        const std::size_t k = index(i, p, o);
        State& e = st_[k];
        if (e.stamp == gen_ && e.cost <= c) return;
        if (e.stamp != gen_) live_[static_cast<std::size_t>(i)].push_back(static_cast<std::uint32_t>(k));
        e = {c, gen_, from, op, static_cast<std::uint8_t>(param)};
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
        // It ends where the run of the character ends, or where a stretch of
        // cells that are wrong under overlay o ends inside it: stopping
        // anywhere else saves nothing a move from there would not cost again.
        const int end = std::min(run_end[i], i + 256);
        auto stop = [&](int at) {  // at: the last cell the repeat covers
            if (at + 1 != N - 1) relax(at + 1, q, o, wc + static_cast<std::uint32_t>(csi1(at - i)), from, kWrite, at - i);
        };
        if (o == 0) {
            for (int at = stretch_end[i + 1]; at < end - 1; at = stretch_end[at + 1]) stop(at);
        } else {
            for (int at = i + 1; at < end - 1; ++at)
                if (wrong_at(at, o) && !wrong_at(at + 1, o)) stop(at);
        }
        if (end - 1 > i) stop(end - 1);
    };

    for (int j = lo; j <= first; ++j) relax(j, entry_pen, 0, static_cast<std::uint32_t>(move(row_, col_, r, j).cost), -1, kEntry, 0);
    // Waiting to wrap at the end of the row above: the next character lands here.
    if (forms_.autowrap && row_ == r - 1 && col_ == N && lo == 0) write(0, entry_pen, 0, 0, -1);

    std::size_t best = 0;
    std::uint32_t best_total = kNever;
    // What the next work costs from each place and pen, worked out once.
    int next_move[N + 1], next_pen[N + 1], jump0[N + 1];
    std::fill(jump0, jump0 + N + 1, -1);
    std::fill(next_move, next_move + N + 1, -1);
    std::fill(next_pen, next_pen + np, -1);
    for (int i = lo; i <= N; ++i) {
        std::vector<std::uint32_t>& here = live_[static_cast<std::size_t>(i)];
        for (std::size_t n = 0; n < here.size(); ++n) {
            const std::size_t k = here[n];
            const int p = static_cast<int>((k / static_cast<std::size_t>(no_max)) % static_cast<std::size_t>(np));
            const int o = static_cast<int>(k % static_cast<std::size_t>(no_max));
            const std::uint32_t c = st_[k].cost;
            const int nw = wrong(i, o);
            if (nw == N) {
                // Done here: what the next work then costs decides.
                std::uint32_t total = c;
                if (next_row >= 0) {
                    if (next_move[i] < 0) next_move[i] = move(r, i, next_row, next_col).cost;
                    total += static_cast<std::uint32_t>(next_move[i]);
                }
                if (next_look >= 0 && pens[p] >= 0) {
                    if (next_pen[p] < 0) next_pen[p] = pen_cost(pens[p], next_look);
                    total += static_cast<std::uint32_t>(next_pen[p]);
                }
                if (total < best_total) {
                    best_total = total;
                    best = k;
                }
                // Nothing is left to do: cells written on from here only
                // bring the cursor nearer the next work, which counts
                // close by, or onto the next row through the last column.
                if (i > last + 3 && i < N - 3) continue;
            }
            if (i == N) continue;
            const auto from = static_cast<std::int32_t>(k);
            write(i, p, o, c, from);
            if (nw > i && nw < N) {
                if (o == 0 && jump0[i] < 0) jump0[i] = along(i, nw).cost;
                const Move m = o == 0 ? Move{Move::None, Move::None, 0, 0, jump0[i]} : along(i, nw);
                if (m.cost < static_cast<int>(kNever)) relax(nw, p, o, c + static_cast<std::uint32_t>(m.cost), from, kJump, 0);
            }
            // An erasure starts at a blank the cursor comes to: the first of
            // its run, or the first wrong one after cells already right.
            if (o != 0 || !erasing || blank[i] < 0 || i > last) continue;
            if (i > 0 && blank[i - 1] == blank[i] && !right[i - 1]) continue;
            const int b0 = i, l = blank[b0];
            // The pens that erase to that look: the one the terminal has, or
            // the look's own; neither bold nor reverse, which some terminals
            // give the erased cells and others do not.
            int qs[2] = {lp[b0], -1};
            if (pens[p] >= 0 && erased_[static_cast<std::size_t>(pens[p])] == l && p != lp[b0] &&
                !looks_[static_cast<std::size_t>(pens[p])].bold && !looks_[static_cast<std::size_t>(pens[p])].reverse)
                qs[1] = p;
            // An erasure costs three bytes or more, and a move past what it
            // erased as much again: it is tried only over a few wrong blanks.
            const int* wb = wrong_blanks(l);
            auto erases = [&](int end) { return wb[end] - wb[i]; };
            for (int q : qs) {
                if (q < 0) continue;
                const std::uint32_t base = c + static_cast<std::uint32_t>(pc[p][q]);
                if (forms_.el && erases(N) >= 3) relax(i, q, overlay(l, N), base + 3, from, kEraseLine, 0);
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
                    if (end - i < 5 || erases(end) < 4) continue;
                    relax(i, q, overlay(l, end), base + static_cast<std::uint32_t>(csi1(end - i)), from, kEraseChars, 0);
                }
            }
        }
    }

    // The way back from the best end, then out in order.
    std::size_t path[3 * N + 8];
    int steps = 0;
    for (std::int64_t k = static_cast<std::int64_t>(best); k >= 0; k = st_[static_cast<std::size_t>(k)].from)
        path[steps++] = static_cast<std::size_t>(k);
    auto col_of = [&](std::size_t k) { return static_cast<int>(k / static_cast<std::size_t>(no_max * np)); };
    auto pen_of = [&](std::size_t k) { return static_cast<int>((k / static_cast<std::size_t>(no_max)) % static_cast<std::size_t>(np)); };
    auto overlay_of = [&](std::size_t k) { return static_cast<int>(k % static_cast<std::size_t>(no_max)); };
    for (int s = steps - 1; s >= 0; --s) {
        const std::size_t k = path[s];
        const int i = col_of(k);
        const std::int32_t prev = st_[k].from;
        const int before = prev < 0 ? entry_pen : pen_of(static_cast<std::size_t>(prev));
        const int prev_col = prev < 0 ? col_ : col_of(static_cast<std::size_t>(prev));
        switch (st_[k].op) {
            case kEntry:
                emit(move(row_, col_, r, i), r, i, out);
                break;
            case kWrite: {
                // (From no state at all: the wrap from the row above put the cursor there.)
                const int m = st_[k].param, at = i - 1 - m;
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
