#include "calc/limits.h"

#include <cmath>

#include "base/cp866.h"
#include "base/numbers.h"

namespace tb {

namespace {

using I = Istochnik;
constexpr std::optional<float> no{};

// The lowest maximum single dose found for each drug and method (the limit
// table's second edition): absolute mg, mg per kg from 12 years and under 12,
// whether the dose is an adult dose in mg, and the kind of source of each
// figure. The instructions for medical use come first where one gives a
// figure. A row with no figure at all carries a named risk instead.
struct Row {
    int prep, vid;
    Predel p;
};
const Row kRows[] = {
    // Новокаин. 15 mg/kg is the instruction's figure for children over 12;
    // nothing was found for younger children.
    {1, 1, {no, no, no, false, I::Net, I::Net, Riska::NovokainSlizistye}},
    {1, 2, {1250.0f, 15.0f, no, false, I::Instrukcia, I::Instrukcia}},  // 0.25 % solution, first dose
    {1, 3, {no, 3.0f, 3.0f, false, I::Uchebnik, I::Net}},
    {1, 4, {500.0f, 15.0f, no, false, I::Instrukcia, I::Instrukcia}},
    {1, 5, {500.0f, 15.0f, no, false, I::Instrukcia, I::Instrukcia}},
    {1, 6, {150.0f, no, no, true, I::Net, I::Spravochnik, {}, {}, "100-150 мг"_cp}},
    // Лидокаин: 5 mg/kg for adults and children of 12 to 18 years (Russian
    // instruction), 4.5 mg/kg under 12 (US label).
    {2, 1, {300.0f, 4.5f, 4.5f, false, I::Instrukcia, I::Instrukcia}},
    {2, 2, {300.0f, 5.0f, 4.5f, false, I::Instrukcia, I::Instrukcia}},
    {2, 3, {300.0f, 3.0f, 3.0f, false, I::Uchebnik, I::Spravochnik}},
    {2, 4, {300.0f, 5.0f, 4.5f, false, I::Instrukcia, I::Instrukcia}},
    {2, 5, {300.0f, 5.0f, 4.5f, false, I::Instrukcia, I::Instrukcia}},
    {2, 6, {80.0f, no, no, true, I::Net, I::Instrukcia, Riska::LidokainSpinalno, {}, "60-80 мг"_cp}},
    // Тримекаин: the SmPC's product-wide 500 mg also for topical and Bier blocks.
    {3, 1, {500.0f, no, no, false, I::Net, I::Instrukcia}},
    {3, 2, {500.0f, 7.0f, 7.0f, false, I::Instrukcia, I::Instrukcia}},
    {3, 3, {500.0f, no, no, false, I::Net, I::Instrukcia}},
    {3, 4, {500.0f, 7.0f, 7.0f, false, I::Instrukcia, I::Instrukcia}},
    {3, 5, {500.0f, 7.0f, 7.0f, false, I::Spravochnik, I::Spravochnik}},
    {3, 6, {150.0f, no, no, true, I::Net, I::Spravochnik, {}, {}, "100-150 мг"_cp}},  // 2-3 ml of the 5 % solution
    // Дикаин
    {4, 1, {90.0f, no, no, false, I::Net, I::Spravochnik}},
    {4, 5, {75.0f, no, no, false, I::Net, I::Spravochnik}},
    // Совкаин: given in mg, its highest single dose 10 mg.
    {5, 6, {10.0f, no, no, true, I::Net, I::Spravochnik, {}, {}, "до 10 мг"_cp}},
    // Морфин: adults 2-5 mg whatever the mass; 0.1 mg/kg is the children's
    // ceiling from studies.
    {6, 5, {5.0f, 0.1f, 0.1f, true, I::Issledovania, I::Instrukcia, {}, Opioid::Morfin, "2-5 мг"_cp}},
    // Промедол: no source gives a dose.
    {7, 5, {no, no, no, false, I::Net, I::Net, Riska::PromedolNeNaiden, Opioid::Promedol}},
    // Фентанил: 50-100 ug in adults; 2 ug/kg.
    {8, 5, {0.1f, 0.002f, 0.002f, true, I::Uchebnik, I::Uchebnik, {}, Opioid::Fentanil, "50-100 мкг"_cp}},
};

std::string_view po(Istochnik i) {
    switch (i) {
        case I::Instrukcia: return "по инструкции"_cp;
        case I::Spravochnik: return "по справочнику"_cp;
        case I::Uchebnik: return "по учебнику"_cp;
        case I::Issledovania: return "по исследованиям"_cp;
        case I::Net: break;
    }
    return {};
}

std::string str(std::string_view v) { return std::string(v); }

constexpr int kLidokain = 2, kTrimekain = 3, kDikain = 4, kFentanil = 8;
// Children under this age have their own per-kg figure where a row gives one.
constexpr float kDo12 = 12.0f;
// From this age the program computes with an adult's standard mass.
constexpr float kVzroslyi = 14.0f;

// Fentanyl's limits are written in micrograms.
std::string mg_text(int prep, float mg) {
    if (prep == kFentanil) return chislo(static_cast<float>(static_cast<double>(mg) * 1000.0), 1) + str(" мкг"_cp);
    return chislo(mg, mg < 1 ? 3 : 1) + str(" мг"_cp);
}
std::string kg_text(int prep, float kg) {
    if (prep == kFentanil) return chislo(static_cast<float>(static_cast<double>(kg) * 1000.0)) + str(" мкг/кг"_cp);
    return chislo(kg) + str(" мг/кг"_cp);
}

std::string_view riska_text(Riska r) {
    switch (r) {
        case Riska::NovokainSlizistye: return "Новокаин на слизистых: доза не дана ни в одной инструкции"_cp;
        case Riska::LidokainSpinalno: return "Спинальный лидокаин: ТНС ~10% (~2% у других), конский хвост"_cp;
        case Riska::PromedolNeNaiden: return "Промедол: ВРД не найдена ни в одном источнике"_cp;
        case Riska::Net: break;
    }
    return {};
}

std::string_view nabludenie(Opioid o) {
    switch (o) {
        case Opioid::Morfin: return "Морфин: наблюдение за дыханием не менее 24 ч"_cp;
        case Opioid::Fentanil: return "Фентанил: наблюдение за дыханием не менее 2 ч"_cp;
        case Opioid::Promedol: return "Промедол: следите за дыханием (срок в источниках не найден)"_cp;
        case Opioid::Net: break;
    }
    return {};
}

}  // namespace

const Predel* predel(int prep, int vid) {
    for (const auto& r : kRows)
        if (r.prep == prep && r.vid == vid) return &r.p;
    return nullptr;
}

std::string_view bukva(Istochnik i) {
    switch (i) {
        case I::Instrukcia: return "И"_cp;
        case I::Spravochnik: return "С"_cp;
        case I::Uchebnik: return "У"_cp;
        case I::Issledovania: return "Н"_cp;
        case I::Net: break;
    }
    return "-";
}

Proverka proverka(int prep, int vid, float vozrast, float massa, float doza) {
    Proverka out;
    const Predel* p = predel(prep, vid);
    if (prep == kDikain && vozrast < 10.0f) {
        out.warn = true;
        out.text = str("Дикаин не применяют у детей до 10 лет ("_cp) + str(po(I::Spravochnik)) + ")";
        return out;
    }
    if (!p) return out;
    const bool do12 = vozrast < kDo12;
    const std::optional<float> po_kg = do12 ? p->mg_kg_do12 : p->mg_kg;
    if (!p->mg && !po_kg) return out;

    // Amides in infants younger than six months: the per-kg limit 30 % lower.
    const bool infant = vozrast < 0.5f && (prep == kLidokain || prep == kTrimekain) && po_kg;
    bool by_kg = false;
    float kg = 0;
    if (po_kg) {
        kg = *po_kg;
        if (infant) kg = static_cast<float>(static_cast<double>(kg) * 0.7);
        const float po_masse = static_cast<float>(static_cast<double>(kg) * static_cast<double>(massa));
        by_kg = !p->mg || po_masse <= *p->mg;
        out.limit = by_kg ? po_masse : *p->mg;
    } else {
        out.limit = *p->mg;
    }
    out.est = true;
    out.mg_kg = by_kg ? kg : 0;
    out.warn = doza > out.limit;

    // The binding figure, its source and the age it is for: an own figure for
    // children under twelve and the infants' rule are named by their age.
    const bool own12 = do12 && p->mg_kg_do12 != p->mg_kg;
    const Istochnik ist = !by_kg ? p->ist_mg : infant ? I::Issledovania : p->ist_kg;
    out.text = str(out.warn ? "Доза выше ВРД "_cp : "Доза не выше ВРД "_cp) + str(po(ist));
    if (by_kg && infant)
        out.text += str(" у детей до 6 мес: "_cp) + mg_text(prep, out.limit);
    else if (by_kg && own12)
        out.text += str(" у детей до 12 лет: "_cp) + mg_text(prep, out.limit);
    else if (by_kg)
        out.text += ": " + mg_text(prep, out.limit) + " (" + kg_text(prep, kg) + ")";
    else
        out.text += ": " + mg_text(prep, out.limit);
    return out;
}

Itog itog(int prep, int vid, float vozrast, float massa, const Pokazano& f) {
    Itog out;
    const Predel* p = predel(prep, vid);
    const Proverka pr = proverka(prep, vid, vozrast, massa, f.doza);
    auto add = [&](Vazhnost v, std::string text) { out.vse.push_back({v, std::move(text)}); };

    if (pr.warn) add(Vazhnost::Vyshe, pr.text);
    if (p && p->riska != Riska::Net) add(Vazhnost::Riska, str(riska_text(p->riska)));
    if (p) {
        // A child measured against an adult's absolute limit only: say so.
        const bool do12 = vozrast < kDo12;
        const bool kg_for_age = (do12 ? p->mg_kg_do12 : p->mg_kg).has_value();
        if (vozrast < kVzroslyi && !kg_for_age && p->mg && !pr.warn)
            add(Vazhnost::Zametka,
                str("ВРД для детей не найдена; у взрослых "_cp) + str(po(p->ist_mg)) + " " + mg_text(prep, *p->mg));
        if (p->v_mg && vozrast >= kVzroslyi && !p->vzroslym.empty())
            add(Vazhnost::Zametka,
                str("Доза взрослого "_cp) + str(p->vzroslym) + str(", по массе тела не рассчитывают"_cp));
        if (p->opioid != Opioid::Net) {
            if (vozrast <= 1.0f)
                add(Vazhnost::Zametka, str("До 1 года: после опиоида риск угнетения дыхания и апноэ"_cp));
            add(Vazhnost::Zametka, str(nabludenie(p->opioid)));
        }
    }
    if (f.doza_nol)
        add(Vazhnost::Zametka, str("Доза "_cp) + dve_cifry(f.doza) + str(" мг: в таблице округлена до 0.000"_cp));
    if (f.konc_nol)
        add(Vazhnost::Zametka,
            str("Концентрация "_cp) + dve_cifry(f.konc) + str(" %: в таблице округлена до 0.000"_cp));
    if (f.obem_nol)
        add(Vazhnost::Zametka, str("Объем "_cp) + dve_cifry(f.obem) + str(" мл: в таблице округлен до 0.0"_cp));
    if (out.vse.empty()) out.provereno = pr.text;
    return out;
}

std::string_view intratekalno() {
    return "Интратекально опиаты не рассчитываются: морфин 0.1-0.3 мг, фентанил 6-30 мкг"_cp;
}

}  // namespace tb
