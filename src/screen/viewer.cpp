// The paging viewer of the help, the reference and the lecture.
#include "screen/viewer.h"
#include "base/cp866.h"
#include "program/locations.h"
#include "screen/screen.h"
#include "texts/texts.h"

namespace tb {

namespace {
const std::string& line_of(Ctx& x, float i) {
    int k = round_half_even(i);
    if (k < 0 || static_cast<std::size_t>(k) >= x.s.tekst.size()) x.con.fail(err::kSubscript);
    return x.s.tekst[static_cast<std::size_t>(k)];
}
}  // namespace

void podskaz_tekst(Ctx& x) {
    State& s = x.s;
    at(x, 24, 1, 1, 3, rep(' ', 80));
    hint_row(x, 25, s.ekran, s.bukva,
             {{1, "\x18", "-вверх"_cp},
              {8, "\x19", "-вниз"_cp},
              {15, "PgUp", "-стр.вверх"_cp},
              {30, "PgDn", "-стр.вниз"_cp},
              {44, "Home", "-в нач."_cp},
              {56, "End", "-в конец"_cp},
              {68, "Esc", "-вернуться"_cp}});
}

void tekst_klav(Ctx& x) {
    State& s = x.s;
    std::string k = s.klav.size() > 1 ? s.klav.substr(1, 1) : std::string();
    const float p = s.vsot - 2;
    const float m = s.kolstr - p;
    // At either end of the text the movement keys stay silent.
    if (k == s.kup) {
        s.c = s.c - 1;
        if (s.c < 0) s.c = 0;
    } else if (k == s.kdown) {
        s.c = s.c + 1;
        if (s.c > m) s.c = m;
    } else if (k == s.khome) {
        s.c = 0;
    } else if (k == s.kend) {
        s.c = m;
    } else if (k == s.kpgup) {
        s.c = s.c - p;
        if (s.c < 0) s.c = 0;
    } else if (k == s.kpgdn) {
        s.c = s.c + p;
        if (s.c > m) s.c = m;
    } else {
        x.con.beep();
    }
}

void prosmotr(Ctx& x, std::string_view file, float height) {
    State& s = x.s;
    Console& con = x.con;
    Where w(con, loc::kViewer);
    s.b = s.n2 - s.n1 + 1;
    s.xx = 4;
    s.yy = 3;
    s.dlin = 73;
    s.vsot = height;
    s.kolstr = s.b;
    zagruzka(x, file);
    s.c = 0;
    s.cc = 0;
    okno(x);
    podskaz_tekst(x);
    con.screen.set_color(0, 7);
    for (;;) {
        // The whole page again after every key, also when nothing moved.
        int rows = round_half_even(s.vsot) - 2;
        for (int i = 1; i <= rows; ++i) {
            con.screen.locate(s.yy + static_cast<float>(i), s.xx + 2);
            con.screen.print(line_of(x, s.c + static_cast<float>(i)));
        }
        zhdi(x);
        if (s.klav.size() == 1) {
            if (s.klav == s.kesc) break;
            con.beep();
        } else {
            tekst_klav(x);
        }
    }
    con.files.text_close();
    s.tekst.clear();
    s.tekst.shrink_to_fit();
}

void pomosch(Ctx& x) { prosmotr(x, "tb-help.dat", 10); }

namespace {
void set_section(State& s, sections::Section t) {
    s.n1 = static_cast<float>(t.n1);
    s.n2 = static_cast<float>(t.n2);
}

using View = void (*)(Ctx&);

// The viewer a key opens, with the help section set for F1.
View viewer_of(Ctx& x, std::string_view key, sections::Section help) {
    State& s = x.s;
    if (key == s.kf1) {
        set_section(s, help);
        return pomosch;
    }
    if (key == s.kf2) return spravka;
    if (key == s.kf3) return lekcia;
    return nullptr;
}
}  // namespace

void spravka(Ctx& x) {
    set_section(x.s, sections::kReference);
    prosmotr(x, "tb-spra.dat", 15);
}

void lekcia(Ctx& x) {
    set_section(x.s, sections::kLecture);
    prosmotr(x, "tb-lect.dat", 20);
}

bool open_viewer(Ctx& x, std::string_view key, sections::Section help) {
    View view = viewer_of(x, key, help);
    if (!view) return false;
    view(x);
    return true;
}

bool open_viewer_over_page(Ctx& x, std::string_view key, sections::Section help) {
    View view = viewer_of(x, key, help);
    if (!view) return false;
    x.con.screen.copy_page(0, 1);
    view(x);
    x.con.screen.copy_page(1, 0);
    return true;
}

}  // namespace tb
