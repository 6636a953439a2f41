// The empty-input box, the status line and the print question.
#include "base/cp866.h"
#include "program/locations.h"
#include "screen/screen.h"

namespace tb {

void nichego(Ctx& x) {
    Where w(x.con, loc::kMessage);
    x.con.beep();
    ramka(x, 21, 29, 14, 12, {" Вы же ничего не ввели! Повторите ввод!"_cp});
}

void prochti(Ctx& x) {
    Where w(x.con, loc::kMessage);
    at(x, 25, 1, x.s.ekran, x.s.bukva, rep(' ', 80));
    at(x, 25, 5, 14, x.s.bukva, "Когда прочтете, нажмите любую клавишу !"_cp);
}

void pechat_vopros(Ctx& x, Notice warning) {
    State& s = x.s;
    Where w(x.con, loc::kPrintQuestion);
    fkeys_single(x);
    const ListKeyEnd keys[] = {{s.kf10, ListEnd::Left}, {s.kesc, ListEnd::Left}, {s.kenter, ListEnd::Chosen}};
    for (;;) {
        // After a viewer the whole question comes again, on "Нет".
        podskaz_menu(x);
        ramka(x, 15, 62, 15, 4, {" Распечатать? "_cp});
        const ListEnd end = list_screen(x, {.yy = 18,
                                            .xx = 68,
                                            .dlin = 7,
                                            .vsot = 4,
                                            .items = s.danet.all(),
                                            .opis = s.danetopis.all(),
                                            .row = {23, 14, 1, true, 14, 1, warning},
                                            .keys = keys,
                                            .help = sections::kPrintQuestion});
        if (end == ListEnd::Viewed) continue;
        const bool yes = end == ListEnd::Chosen && round_half_even(s.ccc) != 1;
        s.otvet = end == ListEnd::Left ? 3 : yes ? 2 : 0;
        s.printer = yes ? 2 : 0;
        return;
    }
}

}  // namespace tb
