// The main menu: the hub every piece of work starts from and returns to.
#include "calc/calc.h"
#include "console/cp866.h"
#include "puncture/urpunk.h"
#include "screen/screen.h"
#include "shell/locations.h"
#include "shell/shell.h"
#include "texts/viewer.h"

namespace tb {

void glmenu(Ctx& x) {
    State& s = x.s;
    Console& con = x.con;
    for (;;) {
        con.where(loc::kMenuDraw);
        shapka(x);
        s.dlin = 45;
        s.vsot = 6;
        s.kolstr = 4;
        okno_centr(x);
        for (int i = 1; i <= 4; ++i) {
            s.punkt(static_cast<float>(i)) = s.menu(static_cast<float>(i));
            s.opis(static_cast<float>(i)) = s.menuopis(static_cast<float>(i));
        }
        s.c = 0;
        s.cc = 0;
        for (bool again = true; again;) {
            con.where(loc::kMenuDraw);
            spisok(x);
            at(x, 22, 1, 14, s.ekran, rep(' ', 80));
            at(x, 22, 2, 12, 1, " " + s.opis(s.cc + 1) + " ");
            con.where(loc::kMenuKeys);
            fkeys_single(x);
            zhdi(x);
            if (s.klav.size() != 1) {
                spisok_klav(x);
                continue;
            }
            if (s.klav == s.kf10) {
                vyhod(x);
            } else if (s.klav == s.kf1) {
                s.n1 = 2;
                s.n2 = 49;
                pomosch(x);
                again = false;
            } else if (s.klav == s.kf2) {
                spravka(x);
                again = false;
            } else if (s.klav == s.kf3) {
                lekcia(x);
                again = false;
            } else if (s.klav == s.kenter) {
                s.ccc = s.cc + 1;
                switch (ri(s.ccc)) {
                    case 1: s.kod = 1; raschet(x); break;
                    case 2: s.kod = 2; urpunk(x); break;
                    case 3: s.kod = 3; urpunk(x); break;
                    default: vyhod(x);
                }
                again = false;
            } else if (s.klav == s.kesc) {
                vyhod(x);
            } else {
                con.beep();
            }
        }
    }
}

}  // namespace tb
