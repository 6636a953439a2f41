// Not built yet.
#include "console/terminal/terminal.h"

namespace tb {
std::unique_ptr<Console> open_terminal(std::string& why) {
    why = "the terminal backend is not built yet";
    return nullptr;
}
}  // namespace tb
