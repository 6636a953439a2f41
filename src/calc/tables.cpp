#include "calc/tables.h"

#include "console/cp866.h"

namespace tb {

std::vector<float> calc_normmass() {
    return {3.4f, 4.5f, 6, 10, 12, 15, 17, 18, 21, 24, 26, 28, 31, 35, 37, 45, 52, 55, 60};
}

std::vector<float> calc_normdoz() {
    return {
        20, 25, 7.5f, 12, 6.75f, 1.6f,   // Новокаин
        15, 22, 6, 10, 6.4f, 0.7f,       // Лидокаин
        12, 20, 6.5f, 10, 6.5f, 0.75f,   // Тримекаин
        0.6f, 0, 0, 0, 0.8f, 0,          // Дикаин
        0, 0, 0, 0, 0, 0.1f,             // Совкаин
        0, 0, 0, 0, 0.1f, 0,             // Морфин
        0, 0, 0, 0, 0.2f, 0,             // Промедол
        0, 0, 0, 0, 0.0016f, 0,          // Фентанил
    };
}

std::vector<float> calc_normkonc() {
    return {
        10, 0.25f, 0.5f, 2, 2, 5,
        10, 0.25f, 0.5f, 1, 2, 5,
        5, 0.25f, 0.5f, 1.25f, 2.5f, 5,
        1, 0.5f, 0.5f, 0.5f, 0.3f, 0.5f,
        1, 1, 1, 1, 1, 1,
        1, 1, 1, 1, 1, 1,
        2, 2, 2, 2, 2, 2,
        0.005f, 0.005f, 0.005f, 0.005f, 0.005f, 0.005f,
    };
}

std::vector<std::string> calc_vidrez() {
    return {std::string("Контактная (терминальная)"_cp), std::string("Инфильтрационная по Вишнев."_cp),
            std::string("В/венная"_cp),                  std::string("Проводниковая"_cp),
            std::string("Эпидуральная"_cp),              std::string("Спинномозговая"_cp)};
}

std::vector<std::string> calc_vidspis() {
    return {std::string("Терминальная (контактная)"_cp), std::string("Инфильтрационная по А.В.Вишневскому"_cp),
            std::string("Внутривенная анестезия"_cp),    std::string("Проводниковая анестезия"_cp),
            std::string("Эпидуральная анестезия"_cp),    std::string("Спинномозговая анестезия"_cp)};
}

std::vector<std::string> calc_vidopis() {
    return {
        std::string("Поверхностная анестезия слизистых оболочек (глаз,трахеобронх.дерева,глотки)"_cp),
        std::string("Местная анестезия по методу ''тугого ползучего инфильтрата'' (Вишневский)"_cp),
        std::string("Анестезия на конечностях введением анестетика в изолиров. венозные стволы"_cp),
        std::string("Местная анестезия путем блокады нервных сплетений и стволов"_cp),
        std::string("Регионарная анестезия введ-ем анестетика или опиата в эпидуральное пр-во"_cp),
        std::string("Регионарная анестезия введ-ем анестетика или опиата в спинномозговое пр-во"_cp),
    };
}

std::vector<std::string> calc_preprez() {
    return {std::string("Новокаин"_cp), std::string("Лидокаин"_cp), std::string("Тримекаин"_cp),
            std::string("Дикаин"_cp),   std::string("Совкаин"_cp),  std::string("Морфин"_cp),
            std::string("Промедол"_cp), std::string("Фентанил"_cp)};
}

std::vector<std::string> calc_prepspis() { return calc_preprez(); }

}  // namespace tb
