// Not built yet: the dose calculation returns at once to the menu.
#include "calc/calc.h"

namespace tb {
void raschet(Ctx&) {}
}  // namespace tb
