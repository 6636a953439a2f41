// Not built yet: the advisor returns at once to the menu.
#include "puncture/urpunk.h"

namespace tb {
void urpunk(Ctx&) {}
}  // namespace tb
