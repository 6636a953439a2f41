// The help, the reference and the lecture: their record files and the viewer.
#pragma once

#include <string_view>

#include "shell/state.h"

namespace tb {

void zagruzka(Ctx& x, std::string_view file);  // section n1..n2 into tekst
void prosmotr(Ctx& x, std::string_view file, float height);
void tekst_klav(Ctx& x);
void podskaz_tekst(Ctx& x);
void pomosch(Ctx& x);  // help: the section the caller set in n1, n2
void spravka(Ctx& x);  // reference
void lekcia(Ctx& x);   // lecture

}  // namespace tb
