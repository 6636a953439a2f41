// The puncture level advisor.
#pragma once

#include "shell/state.h"

namespace tb {

void urpunk(Ctx& x);

}  // namespace tb
