// Framed windows with their shadows, the prompt box and the screen header.
#include <cmath>
#include <cstdio>

#include "base/cp866.h"
#include "program/locations.h"
#include "screen/screen.h"

namespace tb {

namespace {
constexpr char kTL = '\xC9', kH = '\xCD', kTR = '\xBB', kV = '\xBA', kBL = '\xC8', kBR = '\xBC';
constexpr char kBlock = '\xDB';

// A frame line: left corner, dlin-2 fill characters, right corner.
std::string frame_line(char left, char fill, char right, int dlin) { return left + rep(fill, dlin - 2) + right; }
}  // namespace

[[gnu::hot]] void at(Ctx& x, float row, float col, float fg, float bg, std::string_view text) {
    x.con.screen.set_color(fg, bg);
    x.con.screen.locate(row, col);
    x.con.screen.print(text);
}

std::string bar(std::string_view left, std::string_view fill, int n, std::string_view right) {
    std::string s(left);
    s += rep(fill, n);
    s += right;
    return s;
}

void ramka(Ctx& x, float row, float col, float fg, float bg, std::initializer_list<std::string_view> inner,
           bool shadow) {
    const int width = static_cast<int>(inner.begin()->size());
    at(x, row, col, fg, bg, bar(" \xC9", "\xCD", width, "\xBB "));
    float r = row + 1;
    for (std::string_view line : inner) at(x, r++, col, fg, bg, " \xBA" + std::string(line) + "\xBA ");
    at(x, r, col, fg, bg, bar(" \xC8", "\xCD", width, "\xBC "));
    if (!shadow) return;
    // The window's shadow: a column right of the box from its second row, and a
    // row below it from its second column.
    const float dlin = static_cast<float>(width + 4);
    for (float k = row + 1; k <= r; ++k) at(x, k, col + dlin, 0, x.s.ekran, "\xDB");
    at(x, r + 1, col + 1, 0, x.s.ekran, rep('\xDB', width + 4));
}

void okno_centr(Ctx& x) {
    State& s = x.s;
    s.xx = std::floor(static_cast<float>((80.0f - s.dlin) / 2.0f + 1.0f));
    s.yy = std::floor(static_cast<float>((25.0f - s.vsot) / 2.0f + 1.0f));
    okno(x);
}

void okno(Ctx& x) {
    State& s = x.s;
    Console& con = x.con;
    int dlin = round_half_even(s.dlin), vsot = round_half_even(s.vsot);
    con.screen.set_color(s.bord, s.pole);
    con.screen.locate(s.yy, s.xx);
    con.screen.print(frame_line(kTL, kH, kTR, dlin));
    for (int i = 1; i <= vsot - 2; ++i) {
        con.screen.locate(s.yy + static_cast<float>(i), s.xx);
        con.screen.print(frame_line(kV, ' ', kV, dlin));
    }
    con.screen.locate(s.yy + s.vsot - 1, s.xx);
    con.screen.print(frame_line(kBL, kH, kBR, dlin));
    con.screen.set_color(0, s.ekran);
    for (int i = 1; i <= vsot - 1; ++i) {
        con.screen.locate(s.yy + static_cast<float>(i), s.xx + s.dlin);
        con.screen.print(std::string(1, kBlock));
    }
    con.screen.locate(s.yy + s.vsot, s.xx + 1);
    con.screen.print(rep(kBlock, dlin));
}

void ramka_vvod(Ctx& x, std::string_view prompt) {
    State& s = x.s;
    Console& con = x.con;
    int dlin = round_half_even(s.dlin);
    con.screen.set_color(s.bord, s.pole);
    con.screen.locate(s.yy, s.xx);
    con.screen.print(frame_line(kTL, kH, kTR, dlin));
    con.screen.locate(s.yy + 1, s.xx);
    con.screen.print(frame_line(kV, ' ', kV, dlin));
    con.screen.locate(s.yy + 2, s.xx);
    con.screen.print(frame_line(kBL, kH, kBR, dlin));
    con.screen.set_color(0, s.ekran);
    con.screen.locate(s.yy + 1, s.xx + s.dlin);
    con.screen.print(std::string(1, kBlock));
    con.screen.locate(s.yy + 2, s.xx + s.dlin);
    con.screen.print(std::string(1, kBlock));
    con.screen.locate(s.yy + s.vsot, s.xx + 1);
    con.screen.print(rep(kBlock, dlin));
    con.screen.locate(s.yy + 1, s.xx + 2);
    con.screen.print(prompt);
}

void read_clock(Ctx& x) {
    DateTime t = x.con.now();
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d-%02d-%04d", t.day % 100, t.month % 100, t.year % 10000);
    x.s.dat = buf;
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", t.hour % 100, t.min % 100, t.sec % 100);
    x.s.vrem = buf;
}

void shapka(Ctx& x) {
    State& s = x.s;
    Console& con = x.con;
    Where w(con, loc::kHeader);
    con.text_mode();
    con.screen.set_color(s.bukva, s.ekran);
    con.screen.cls();
    std::string top = " " + std::string(1, kTL) + rep(kH, 47) + kTR + " ";
    std::string mid = " " + std::string(1, kV) + rep(' ', 47) + kV + " ";
    std::string bot = " " + std::string(1, kBL) + rep(kH, 47) + kBR + " ";
    at(x, 3, 15, 0, 5, top);
    at(x, 4, 15, 0, 5, mid);
    at(x, 5, 15, 0, 5, bot);
    std::string title = " " + std::string("ПРОГРАММНЫЙ  КОМПЛЕКС"_cp) + "   " + std::string("ТИМБРАЛ"_cp);
    title.resize(45, ' ');
    at(x, 4, 18, 15, 5, title);
    con.screen.poke(4, 42, '"');
    con.screen.poke(4, 50, '"');
    read_clock(x);
    at(x, 1, 1, 4, 2, std::string("  Дата: "_cp) + s.dat + "  ");
    at(x, 1, 62, 4, 2, std::string("  Время: "_cp) + s.vrem + "  ");
    podskaz_menu(x);
}

}  // namespace tb
