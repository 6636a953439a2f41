// The selection list: drawing and the cursor keys.

#include "base/cp866.h"
#include "screen/screen.h"
#include "screen/viewer.h"

namespace tb {

[[gnu::hot]] void spisok(Ctx& x) {
    State& s = x.s;
    Console& con = x.con;
    int rows = round_half_even(s.vsot) - 2;
    for (int i = 1; i <= rows; ++i) {
        con.screen.set_color(s.bukva, s.pole);
        con.screen.locate(s.yy + static_cast<float>(i), s.xx + 1);
        con.screen.print(blanks(round_half_even(s.dlin) - 2));
        con.screen.locate(s.yy + static_cast<float>(i), s.xx + 2);
        con.screen.print(s.punkt(s.c + static_cast<float>(i)));
    }
    con.screen.set_color(s.pole, s.bukva);
    con.screen.locate(s.yy + 1 + (s.cc - s.c), s.xx + 1);
    con.screen.print(blanks(round_half_even(s.dlin) - 2));
    con.screen.locate(s.yy + 1 + (s.cc - s.c), s.xx + 2);
    con.screen.print(s.punkt(s.cc + 1));
}

[[gnu::hot]] void spisok_klav(Ctx& x) {
    State& s = x.s;
    std::string k = s.klav.size() > 1 ? s.klav.substr(1, 1) : std::string();
    if (k == s.kup) {
        s.cc = s.cc - 1;
        if (s.cc < 0) s.cc = 0;
        if (s.cc < s.c) s.c = s.c - 1;
    } else if (k == s.kdown) {
        s.cc = s.cc + 1;
        if (s.cc > s.kolstr - 1) s.cc = s.kolstr - 1;
        if (s.cc - s.c > s.vsot - 3) s.c = s.c + 1;
        if (s.c > s.kolstr - (s.vsot - 2)) s.c = s.kolstr - (s.vsot - 2);
    } else if (k == s.khome) {
        s.cc = 0;
        s.c = 0;
    } else if (k == s.kend) {
        s.cc = s.kolstr - 1;
        s.c = s.kolstr - (s.vsot - 2);
    } else if (k == s.kpgup) {
        s.cc = s.cc - (s.vsot - 2);
        if (s.cc < 0) s.cc = 0;
        s.c = s.cc;
    } else if (k == s.kpgdn) {
        s.cc = s.cc + (s.vsot - 2);
        if (s.cc > s.kolstr - 1) s.cc = s.kolstr - 1;
        s.c = s.cc - (s.vsot - 3);
    } else {
        x.con.beep();
    }
}

namespace {

[[gnu::hot]] void list_draw(Ctx& x, const DescriptionRow& d) {
    spisok(x);
    if (!d.warning.text.empty()) {
        at(x, d.row, 1, d.warning.fg, d.warning.bg, d.warning.text);
        return;
    }
    at(x, d.row, 1, d.fg, d.bg, blanks(80));
    if (d.describe) {
        // " description ", in three prints: no string put together at every key.
        at(x, d.row, 2, d.text_fg, d.text_bg, " ");
        x.con.screen.print(x.s.opis(x.s.cc + 1));
        x.con.screen.print(" ");
    }
}

[[gnu::hot]] void list_wait(Ctx& x, std::uint32_t keys) {
    auto wait = [&x] {
        fkeys_single(x);
        zhdi(x);
    };
    if (keys != 0)
        in_step(x.con, keys, wait);
    else
        wait();
}

}  // namespace

[[gnu::hot]] ListEnd list_screen(Ctx& x, const ListScreen& d) {
    State& s = x.s;
    s.dlin = d.dlin;
    s.vsot = d.vsot;
    s.kolstr = static_cast<float>(d.items.size());
    if (d.centred) {
        okno_centr(x);
    } else {
        s.yy = d.yy;
        s.xx = d.xx;
        okno(x);
    }
    for (std::size_t i = 0; i < d.items.size(); ++i) {
        s.punkt(static_cast<float>(i + 1)) = d.items[i];
        if (i < d.opis.size()) s.opis(static_cast<float>(i + 1)) = d.opis[i];
    }
    s.c = 0;
    s.cc = 0;
    for (;;) {
        list_draw(x, d.row);
        list_wait(x, d.keys_location);
        if (s.klav.size() != 1) {
            spisok_klav(x);
            continue;
        }
        for (const auto& k : d.keys)
            if (s.klav == k.key) {
                if (k.end == ListEnd::Chosen) s.ccc = s.cc + 1;
                return k.end;
            }
        if (d.over_page ? open_viewer_over_page(x, s.klav, d.help) : open_viewer(x, s.klav, d.help))
            return ListEnd::Viewed;
        x.con.beep();
    }
}

}  // namespace tb
