// Not built yet: the viewers return at once.
#include "texts/viewer.h"

namespace tb {
void zagruzka(Ctx&, std::string_view) {}
void prosmotr(Ctx&, std::string_view, float) {}
void tekst_klav(Ctx&) {}
void podskaz_tekst(Ctx&) {}
void pomosch(Ctx&) {}
void spravka(Ctx&) {}
void lekcia(Ctx&) {}
}  // namespace tb
