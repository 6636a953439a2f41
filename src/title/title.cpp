// Not built yet: the title, the credits box and the closing screen are skipped.
#include "title/title.h"

namespace tb {
void zastavka(Ctx&, Mode) {}
void pauza(Ctx&, float) {}
void titry(Ctx&) {}
void rospis(Ctx&) {}
std::vector<float> title_rospx() { return {}; }
std::vector<float> title_rospy() { return {}; }
std::vector<float> title_avtor() { return {}; }
}  // namespace tb
