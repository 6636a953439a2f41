// The main menu: the hub every piece of work starts from and returns to.
#include "calc/calc.h"
#include "program/locations.h"
#include "puncture/urpunk.h"
#include "screen/screen.h"
#include "shell/shell.h"
#include "texts/sections.h"

namespace tb {

void glmenu(Ctx& x) {
    State& s = x.s;
    Console& con = x.con;
    const ListKeyEnd keys[] = {{s.kf10, ListEnd::Left}, {s.kesc, ListEnd::Left}, {s.kenter, ListEnd::Chosen}};
    for (;;) {
        // Nothing is saved before a viewer or a piece of work: the whole menu
        // comes again after it, on its first item.
        Where w(con, loc::kMenuDraw);
        shapka(x);
        const ListEnd end = list_screen(x, {.dlin = 45,
                                            .vsot = 6,
                                            .centred = true,
                                            .items = s.menu.all(),
                                            .opis = s.menuopis.all(),
                                            .row = {22, 14, s.ekran, true},
                                            .keys = keys,
                                            .help = sections::kMenu,
                                            .over_page = false,
                                            .keys_location = loc::kMenuKeys});
        if (end == ListEnd::Left) vyhod(x);
        if (end != ListEnd::Chosen) continue;
        switch (round_half_even(s.ccc)) {
            case 1:
                s.kod = 1;
                raschet(x);
                break;
            case 2:
                s.kod = 2;
                urpunk(x);
                break;
            case 3:
                s.kod = 3;
                urpunk(x);
                break;
            default: vyhod(x);
        }
    }
}

}  // namespace tb
