// ТИМБРАЛ: the program entry. It runs in the terminal it was started from.
#include <cstdio>

#include "console/terminal/terminal.h"
#include "shell/shell.h"

int main() {
    std::string why;
    auto con = tb::open_terminal(why);
    if (!con) {
        std::fprintf(stderr, "timbral: %s\n", why.c_str());
        return 2;
    }
    int status = tb::run(*con);
    con.reset();  // restores the terminal before the process ends
    return status;
}
