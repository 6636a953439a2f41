#include "screen_update.h"

#include <algorithm>
#include <limits>
#include <map>
#include <string>

namespace tbb {

namespace {

constexpr std::size_t kNever = std::numeric_limits<std::size_t>::max() / 4;

std::size_t digits(int n) { return std::to_string(n).size(); }

// A control sequence with one numeric parameter whose default is 1: ESC [ n F,
// the parameter left out where it is 1.
std::size_t csi1(int n) { return 3 + (n == 1 ? 0 : digits(n)); }

// The parameter of one colour in a colour change: "31", "91", "38;5;123", "38;2;r;g;b".
std::size_t colour_param(int c, bool background) {
    if (c < 0) return 2;                    // 39 / 49
    if (c < 8) return 2;                    // 3n / 4n
    if (c < 16) return background ? 3 : 2;  // 10n / 9n
    if (c < 256) return 5 + digits(c);      // 38;5;n
    const int rgb = c - 256;
    return 5 + digits((rgb >> 16) & 255) + 1 + digits((rgb >> 8) & 255) + 1 + digits(rgb & 255);
}

std::size_t cup(int row, int col) {
    // ESC [ row ; col H, each 1 left out: ESC [ H, ESC [ r H, ESC [ ; c H.
    if (col == 1) return csi1(row);
    return 4 + (row == 1 ? 0 : digits(row)) + digits(col);
}

// On one row, from a known column: to a column (HPA), right (CUF), left (CUB
// or backspaces), to the start (CR) and on from there.
std::size_t along(int from, int to) {
    if (from == to) return 0;
    std::size_t best = std::min(csi1(to), to == 1 ? std::size_t{1} : 1 + csi1(to - 1));
    if (to > from) return std::min(best, csi1(to - from));
    return std::min({best, csi1(from - to), static_cast<std::size_t>(from - to)});
}

// To a column from wherever the cursor stands on the row, also waiting to wrap.
std::size_t to_column(int to) { return std::min(csi1(to), to == 1 ? std::size_t{1} : 1 + csi1(to - 1)); }

// To a row in the same column: VPA, CUU, CUD.
std::size_t up_down(int from, int to) {
    if (from == to) return 0;
    return std::min(csi1(to), csi1(to > from ? to - from : from - to));
}

}  // namespace

std::size_t move_bytes(int r0, int c0, int r, int c, int cols) {
    if (r0 == r && c0 == c) return 0;
    std::size_t best = cup(r, c);
    if (r0 <= 0) return best;
    const bool waiting = c0 > cols;
    best = std::min(best, up_down(r0, r) + (waiting ? to_column(c) : along(c0, c)));
    // Line ends: CR LF, two bytes each on the line (the terminal driver makes LF one).
    if (r > r0 && r - r0 <= 3) best = std::min(best, 2 * static_cast<std::size_t>(r - r0) + along(1, c));
    return best;
}

std::size_t pen_bytes(const Pen& from, const Pen& to) {
    if (from == to) return 0;
    // Changing only what differs: ESC [ p ; p m.
    std::size_t n = 0, len = 0;
    auto add = [&](std::size_t param) {
        ++n;
        len += param;
    };
    if (from.fg != to.fg) add(colour_param(to.fg, false));
    if (from.bg != to.bg) add(colour_param(to.bg, true));
    if (from.bold != to.bold) add(to.bold ? 1 : 2);
    if (from.reverse != to.reverse) add(to.reverse ? 1 : 2);
    const std::size_t delta = 3 + len + (n - 1);
    // Or a reset and what is not the default: ESC [ m, or ESC [ ; p ; p m (the
    // empty first parameter is the reset).
    std::size_t reset = 3;
    if (to.fg >= 0) reset += 1 + colour_param(to.fg, false);
    if (to.bg >= 0) reset += 1 + colour_param(to.bg, true);
    if (to.bold) reset += 2;
    if (to.reverse) reset += 2;
    return std::min(delta, reset);
}

namespace {

// Where a row's update may stand after it: the cursor's place and pen, and the
// bytes spent to get there.
struct End {
    int row = 0, col = 0;  // 1-based; row 0: not known; col cols + 1: waiting to wrap
    Pen pen;
    std::size_t cost = 0;
};

// What the erasures made of the row from the cursor on: the cells up to each
// part's end show a blank in its look (ECH, the last one first), those past
// them a blank in look `tail` (an EL) or what they showed before (tail -1).
// Looks index the row's pens.
struct Overlay {
    struct Part {
        int end, look;
        auto operator<=>(const Part&) const = default;
    };
    std::vector<Part> parts;  // ends rising
    int tail = -1;
    auto operator<=>(const Overlay&) const = default;
    // The look cell c shows a blank in, -1 when it shows what it did before.
    int look_at(int c) const {
        for (const Part& p : parts)
            if (c < p.end) return p.look;
        return tail;
    }
    // After ECH from `at` to `end` in `look`.
    Overlay erased(int at, int end, int look) const {
        Overlay o{{{end, look}}, tail};
        for (const Part& p : parts)
            if (p.end > end && p.end > at) o.parts.push_back(p);
        return o;
    }
};

class Row {
public:
    Row(const Screen& before, const Screen& after, int r, const Forms& f, const std::vector<End>& entries)
        : r_(r), n_(after.cols), f_(f), entries_(entries) {
        for (int c = 0; c < n_; ++c) {
            t_.push_back(&after.at(r, c + 1));
            right_.push_back(after.at(r, c + 1) == before.at(r, c + 1));
        }
        for (const ScreenCell* c : t_) pen_id(c->pen);
        for (const End& e : entries_) pen_id(e.pen);
        for (const ScreenCell* c : t_) blank_.push_back(blank_look(*c));
    }

    bool changed() const { return std::find(right_.begin(), right_.end(), false) != right_.end(); }
    std::vector<End> run();

private:
    void step(int i);
    int pen_id(const Pen& p) {
        for (std::size_t i = 0; i < pens_.size(); ++i)
            if (pens_[i] == p) return static_cast<int>(i);
        pens_.push_back(p);
        return static_cast<int>(pens_.size()) - 1;
    }
    const Pen& pen(int i) const { return pens_[static_cast<std::size_t>(i)]; }
    // The look a cell erased with pen p shows.
    Pen erased(const Pen& p) const { return f_.bce ? Pen{p.fg, p.bg, false, false} : Pen{}; }
    // The pen of a cell that is to show a blank an erasure can leave, else -1.
    int blank_look(const ScreenCell& t) {
        if (t.glyph != " " || t.pen.bold || t.pen.reverse || (!f_.bce && !(t.pen == Pen{}))) return -1;
        return pen_id(t.pen);
    }
    int blank(int c) const { return blank_[static_cast<std::size_t>(c)]; }
    bool right(int c) const { return right_[static_cast<std::size_t>(c)]; }
    // The first cell from c on that is wrong under overlay o.
    int next_wrong(int c, const Overlay& o) const {
        for (; c < n_; ++c) {
            const int l = o.look_at(c);
            if (l >= 0 ? blank(c) != l : !right(c)) return c;
        }
        return n_;
    }
    int overlay_id(Overlay o, int at) {
        std::erase_if(o.parts, [at](const Overlay::Part& p) { return p.end <= at; });
        auto it = overlay_ids_.find(o);
        if (it != overlay_ids_.end()) return it->second;
        const int id = static_cast<int>(overlays_.size());
        overlays_.push_back(o);
        overlay_ids_[o] = id;
        return id;
    }
    // Bytes to reach column i with pen p under overlay o.
    std::size_t& cost(int i, int p, int o) {
        std::vector<std::size_t>& at = cost_[static_cast<std::size_t>(i)];
        const std::size_t k = static_cast<std::size_t>(o) * pens_.size() + static_cast<std::size_t>(p);
        if (at.size() <= k) at.resize(k + 1, kNever);
        return at[k];
    }
    void relax(int i, int p, const Overlay& o, std::size_t c) {
        std::size_t& slot = cost(i, p, overlay_id(o, i));
        if (c >= slot) return;
        slot = c;
        if (i == at_) again_ = true;
    }
    // Writing cell i in its pen, then repeating it over the same cells after it.
    void write(int i, int p, const Overlay& o, std::size_t c) {
        const ScreenCell& t = *t_[static_cast<std::size_t>(i)];
        const int q = pen_id(t.pen);
        const std::size_t w = c + pen_bytes(pen(p), t.pen) + t.glyph.size();
        relax(i + 1, q, o, w);
        if (!f_.rep) return;
        // Not one that leaves the cursor on the last column: libvterm, the
        // terminal of this measure, takes it as past it then, waiting to wrap.
        for (int m = 1; i + m < n_ && *t_[static_cast<std::size_t>(i + m)] == t; ++m)
            if (i + 1 + m != n_ - 1) relax(i + 1 + m, q, o, w + csi1(m));
    }
    // Where an erasure from cell i in look l may stop: the ends of the runs of
    // such blanks from i on, and just past the last wrong cell of each.
    std::vector<int> erase_ends(int i, int l) const {
        std::vector<int> ends;
        for (int c = i, runs = 0; c < n_ && runs < 3;) {
            if (blank(c) != l) {
                ++c;
                continue;
            }
            int last_wrong = -1, e = c;
            for (; e < n_ && blank(e) == l; ++e)
                if (!right(e)) last_wrong = e;
            if (last_wrong >= i) ends.push_back(last_wrong + 1);
            ends.push_back(e);
            ++runs;
            c = e;
        }
        return ends;
    }
    // The looks of the blanks from cell i on that an erasure can leave.
    std::vector<int> looks_ahead(int i) const {
        std::vector<int> out;
        for (int c = i; c < n_; ++c)
            if (blank(c) >= 0 && std::find(out.begin(), out.end(), blank(c)) == out.end()) out.push_back(blank(c));
        return out;
    }
    // The pens whose erasure shows look l: not bold or reverse, which xterm
    // leaves out of the erased cells and libvterm (0.1) keeps.
    std::vector<int> erasing(int l) const {
        std::vector<int> out;
        for (int q = 0; q < static_cast<int>(pens_.size()); ++q)
            if (!pen(q).bold && !pen(q).reverse && erased(pen(q)) == pen(l)) out.push_back(q);
        return out;
    }

    int r_, n_;
    Forms f_;
    const std::vector<End>& entries_;
    std::vector<const ScreenCell*> t_;
    std::vector<bool> right_;  // the cell shows what it is to show
    std::vector<int> blank_;   // blank_look of each cell
    std::vector<Pen> pens_;
    std::vector<Overlay> overlays_;
    std::map<Overlay, int> overlay_ids_;
    std::vector<std::vector<std::size_t>> cost_;
    // The column being worked on, and whether a state of it got cheaper since
    // its states were last taken (an erasure leads to another state there).
    int at_ = -1;
    bool again_ = false;
    std::map<std::pair<int, int>, std::size_t> ends_;  // (column, pen) -> bytes, with the rest right
};

std::vector<End> Row::run() {
    overlay_id(Overlay{}, 0);
    cost_.assign(static_cast<std::size_t>(n_ + 1), {});
    const int first = next_wrong(0, Overlay{});
    for (const End& e : entries_) {
        const int p = pen_id(e.pen);
        for (int j = 0; j <= first; ++j) relax(j, p, Overlay{}, e.cost + move_bytes(e.row, e.col, r_, j + 1, n_));
        // Waiting to wrap on the row above: the next character lands at the start of this one.
        if (f_.autowrap && e.row == r_ - 1 && e.col > n_) write(0, p, Overlay{}, e.cost);
        // The start of the row erased up to the cursor (EL 1), where it is to be blank in one look.
        const int l = blank(0);
        if (!f_.el || l < 0) continue;
        int run = 0, last_wrong = -1;
        for (; run < n_ && blank(run) == l; ++run)
            if (!right(run)) last_wrong = run;
        for (int j : {last_wrong, run - 1}) {
            if (j < 0) continue;
            const std::size_t at = e.cost + move_bytes(e.row, e.col, r_, j + 1, n_);
            for (int q : erasing(l)) relax(j, q, Overlay{}.erased(0, j + 1, l), at + pen_bytes(e.pen, pen(q)) + 4);
        }
    }

    for (int i = 0; i <= n_; ++i) {
        at_ = i;
        do {
            again_ = false;
            step(i);
        } while (again_);
    }
    std::vector<End> out;
    for (const auto& [key, c] : ends_) out.push_back({r_, key.first, pen(key.second), c});
    return out;
}

// Every way on from the states of column i.
void Row::step(int i) {
    // Overlays are numbered as they are met; an erasure at i adds the ones it makes.
    for (int o = 0; o < static_cast<int>(overlays_.size()); ++o) {
        for (int p = 0; p < static_cast<int>(pens_.size()); ++p) {
            const std::size_t c = cost(i, p, o);
            if (c >= kNever) continue;
            const Overlay ov = overlays_[static_cast<std::size_t>(o)];
            const int wrong = next_wrong(i, ov);
            if (wrong == n_) {
                auto [it, fresh] = ends_.try_emplace({i + 1, p}, c);
                if (!fresh) it->second = std::min(it->second, c);
            }
            if (i == n_) continue;
            write(i, p, ov, c);
            if (wrong > i && wrong < n_) relax(wrong, p, ov, c + along(i + 1, wrong + 1));
            // An erasure from here, in the look of blanks to come; the cells
            // before them are written over it afterwards.
            for (int l : looks_ahead(i))
                for (int q : erasing(l)) {
                    const std::size_t pc = c + pen_bytes(pen(p), pen(q));
                    if (f_.el) relax(i, q, Overlay{{}, l}, pc + 3);
                    if (!f_.ech) continue;
                    for (int e : erase_ends(i, l))
                        if (e < n_ || !f_.el) relax(i, q, ov.erased(i, e, l), pc + csi1(e - i));
                }
        }
    }
}

}  // namespace

std::size_t update_bytes(const Screen& before, const Screen& after, const Forms& forms) {
    std::vector<End> at = {{before.cursor_row, before.cursor_col, before.pen, 0}};
    for (int r = 1; r <= after.rows; ++r) {
        Row row(before, after, r, forms, at);
        if (!row.changed()) continue;
        at = row.run();
    }
    std::size_t best = kNever;
    for (const End& e : at) {
        std::size_t c = e.cost;
        if (after.cursor_visible) c += move_bytes(e.row, e.col, after.cursor_row, after.cursor_col, after.cols);
        best = std::min(best, c);
    }
    // ESC [ ? 2 5 h / l
    if (after.cursor_visible != before.cursor_visible) best += 6;
    return best;
}

}  // namespace tbb
