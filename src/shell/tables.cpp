// The constant tables, set up once at start-up in their fixed order.
#include "calc/tables.h"
#include "console/cp866.h"
#include "puncture/zones.h"
#include "screen/screen.h"
#include "shell/shell.h"
#include "title/title.h"

namespace tb {

namespace {
std::vector<std::string> texts(std::initializer_list<std::string_view> l) {
    return {l.begin(), l.end()};
}
}  // namespace

void load_tables(State& s) {
    s.normmass.assign(calc_normmass());
    s.normdoz.assign(8, 6, calc_normdoz());
    s.normkonc.assign(8, 6, calc_normkonc());
    s.vidrez.assign(calc_vidrez());
    s.preprez.assign(calc_preprez());
    s.zonarez.assign(zone_zonarez());
    s.urepid.assign(zone_urepid());
    s.urspin.assign(zone_urspin());
    s.menu.assign(texts({"Расчет местной анестезии"_cp, "Определение уровня эпидуральной пункции"_cp,
                         "Определение уровня спинномозговой пункции"_cp, "Выход в DOS"_cp}));
    s.menuopis.assign(texts({
        "Определение дозы сухого вещества (в мг), количества (в мл) и % конц. раст-ра"_cp,
        "Выбор оптимальн. уровня эпидуральной пункции в зависимости от зоны операции"_cp,
        "Выбор оптимальн.уровня спинномозговой пункции в зависимости от зоны операции"_cp,
        "Выход из программы в систему"_cp,
    }));
    s.danet.assign(texts({"Нет"_cp, "Да"_cp}));
    s.danetopis.assign(texts({"Результаты работы будут выводиться только на экран"_cp,
                              "Результаты работы будут выводиться на экран и на печатающее устройство"_cp}));
    s.vidspis.assign(calc_vidspis());
    s.vidopis.assign(calc_vidopis());
    s.prepspis.assign(calc_prepspis());
    s.zonaspis.assign(zone_zonaspis());
    s.zonaopis.assign(zone_zonaopis());
    s.rospx.assign(title_rospx());
    s.rospy.assign(title_rospy());
    s.avtor.assign(3, 45, title_avtor());
}

void set_keys(State& s) {
    auto one = [](int code) { return std::string(1, static_cast<char>(code)); };
    s.kf10 = one(247);
    s.kesc = one(27);
    s.kenter = one(13);
    s.khome = one(71);
    s.kend = one(79);
    s.kpgup = one(73);
    s.kpgdn = one(81);
    s.kup = one(72);
    s.kdown = one(80);
    s.kf1 = one(219);
    s.kf2 = one(220);
    s.kf3 = one(221);
}

}  // namespace tb
