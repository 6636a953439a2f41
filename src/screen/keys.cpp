// Key reading and the two settings of the function-key values.
#include "screen/screen.h"

namespace tb {

[[gnu::hot]] void fkeys_single(Ctx& x) {
    x.con.keys.set_fkey(1, x.s.kf1);
    x.con.keys.set_fkey(2, x.s.kf2);
    x.con.keys.set_fkey(3, x.s.kf3);
    x.con.keys.set_fkey(10, x.s.kf10);
}

[[gnu::hot]] void fkeys_line(Ctx& x) {
    x.con.keys.set_fkey(1, x.s.kf1 + x.s.kenter);
    x.con.keys.set_fkey(2, x.s.kf2 + x.s.kenter);
    x.con.keys.set_fkey(3, x.s.kf3 + x.s.kenter);
    x.con.keys.set_fkey(10, x.s.kf10 + x.s.kenter);
}

[[gnu::hot]] void zhdi(Ctx& x) { x.s.klav = x.con.keys.wait_key(); }

}  // namespace tb
